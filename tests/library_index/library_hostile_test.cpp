// The library index's database under attack, each damage made by the test: a file cut short, of
// zeros, cut to its header, a folder or a pipe in its place, rows that do not read back, a file or
// a folder that this user may not write, a writer lock or a database lock held by another process,
// a disk that fills up; and two scrivolo-text reindex at once on the same library. Each ends with
// one message and a reader that searches what it can (or has search off), never with an exception,
// a lost library or a database that no longer holds together.
#include "library_fixture.h"

#include "library_index.h"
#include "rfc_index_xml.h"

#include "core/temp_dir_test.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using library_fixture::Document;
using library_fixture::Filler;

namespace {

// An RFC whose section 1 holds a word of its own: "wordN".
std::string NumberedRfc(unsigned n, int fillerLines = 12) {
    // The aggregate leaves sections empty and header at its default; the sections are filled in on
    // the next statement because they need the number n as well.
    Document d{n, "Numbered Document " + std::to_string(n), "May 2020", "Informational", {}};
    d.sections = {{"1.  Introduction", {"   This document holds word" + std::to_string(n) + " alone."}},
                  {"2.  Body", Filler(fillerLines)}};
    return Text(d);
}

// Reads a whole file as bytes. A file that is missing or cannot be opened gives an empty string,
// not an error, so callers compare against known content.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What SQLite itself says of the file, through a connection of the test's own.
std::string IntegrityOf(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // Only the first row is taken: SQLite answers with the single row "ok" for a sound file,
        // and otherwise with a problem in each row. The text is copied into result before the
        // finalize, which ends the life of the column's memory.
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    // sqlite3_open_v2 usually hands back a handle even when it fails, so the close stands outside
    // the success branch; closing a null handle does nothing.
    sqlite3_close(db);
    return result;
}

// Runs one or more statements through a connection of its own and closes it before returning, so
// the change is committed and no lock of the test's is left when the index opens the same file.
bool ExecSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

struct Outcome {
    // Stays -1 for a process that did not exit by itself, such as one ended by a signal, so a
    // crash cannot pass for an exit code.
    int status = -1;
    std::string out, err;
};

// scrivolo-text started as a real process, its output in files; as another user than root when
// asked, since root may write what the permissions forbid.
class Program {
public:
    // The name picks the two output files in dir, so programs running at the same time need
    // different names; a name used again overwrites the earlier output. unprivileged changes
    // nothing unless the test runs as root.
    Program(const fs::path& dir, std::string name, std::vector<std::string> args, bool unprivileged = false)
        : m_out(dir / (name + ".out")), m_err(dir / (name + ".err")) {
        // The program's path goes in before the pointers are collected: inserting moves the
        // strings, and pointers taken earlier would no longer be valid.
        args.insert(args.begin(), SCRIVOLO_TEXT_PROGRAM);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            // The output files are opened before the user is changed, so creating them depends on
            // the rights of the test and not on those of the lesser user.
            const int fdOut = open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const int fdErr = open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fdOut < 0 || fdErr < 0 || dup2(fdOut, 1) < 0 || dup2(fdErr, 2) < 0)
                _exit(127);
            // The group has to change first: once setuid has given up root, the process may no
            // longer call setgid with a foreign group. Exit code 126 tells this failure from the
            // 127 of a program that could not be started.
            if (unprivileged && getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
                _exit(126);
            // HOME points into the test's folder, and the two XDG variables are removed because
            // they would take precedence over it; the program then stays away from the real user's
            // data and settings.
            setenv("HOME", dir.c_str(), 1);
            unsetenv("XDG_DATA_HOME");
            unsetenv("XDG_CONFIG_HOME");
            execv(argv[0], argv.data());
            // Reached only if execv failed. _exit, unlike exit, skips the exit handlers and
            // buffered output that the child copied from the test process.
            _exit(127);
        }
    }
    // The output is read only after waitpid has returned, when the process has written all it
    // will. Call it once for each Program: it reaps the child, and a second call would find none.
    Outcome Wait() {
        int status = 0;
        waitpid(m_pid, &status, 0);
        return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(m_out), ReadAll(m_err)};
    }

    static constexpr uid_t kNobody = 65534;

private:
    pid_t m_pid = -1;
    fs::path m_out, m_err;
};

// A child process that takes a lock and holds it until the test lets it go.
class Holder {
public:
    // Two pipes tie the processes together: over ready the child reports whether take succeeded,
    // over release it learns when to end. The constructor returns only after the report, so the
    // lock is already held, or known to have failed, when the test goes on.
    explicit Holder(const std::function<bool()>& take) {
        int ready[2], release[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(release), 0);
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            // The child must drop its own copy of the write end. While it kept that open, the read
            // below would never see the end of the pipe and the child would never finish.
            close(release[1]);
            // take runs in the child, so what it opens and leaves open belongs to that process and
            // is let go by the system when the process ends.
            const char ok = take() ? '1' : '0';
            if (write(ready[1], &ok, 1) != 1)
                _exit(1);
            char c = 0;
            // Blocks until the parent closes its end, which makes read return 0. The same happens
            // if the test process dies, so no child stays behind holding the lock.
            const ssize_t got = read(release[0], &c, 1);
            _exit(got >= 0 ? 0 : 1);
        }
        // With the parent's copy of the write end closed, a child that dies before reporting makes
        // the read below return 0; m_bHeld is then false and the test does not hang.
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char ok = 0;
        m_bHeld = read(ready[0], &ok, 1) == 1 && ok == '1';
        close(ready[0]);
    }
    ~Holder() { Release(); }
    bool Held() const { return m_bHeld; }
    // May be called more than once: the first call sets m_release to -1 and later ones, the
    // destructor's among them, return at once.
    void Release() {
        if (m_release < 0)
            return;
        close(m_release);
        m_release = -1;
        int status = 0;
        // Waiting for the child to end matters as much as closing the pipe: only then are its
        // files closed and its lock gone, so the caller may open the index right after this.
        waitpid(m_pid, &status, 0);
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_bHeld = false;
};

// A disk that fills up on demand: the default file layer of SQLite wrapped, so that while full a
// write that would make a file longer fails as the system's would.
namespace full_disk {

// Atomic because SQLite may call Write from the index's threads while the test's thread sets the
// flag.
std::atomic<bool> g_full{false};
sqlite3_vfs* g_real = nullptr;
// SQLite keeps pointers to this structure and to g_methods after registration, so both have static
// storage.
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

// What SQLite sees as one file. base has to be the first member, since SQLite passes a
// sqlite3_file pointer that is cast back to File; the wrapped layer's own file object lies in the
// same allocation, right behind this one.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

int Close(sqlite3_file* f) {
    return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return Real(f)->pMethods->xRead(Real(f), p, n, at);
}
// Only growth fails, as on a disk without free blocks. For a file of 8192 bytes, 4096 bytes at
// offset 4096 end at 8192 and are written; at offset 8192 they would end at 12288 and give
// SQLITE_FULL. In an empty file every write of one byte or more fails.
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    sqlite3_int64 size = 0;
    if (g_full && Real(f)->pMethods->xFileSize(Real(f), &size) == SQLITE_OK && at + n > size)
        return SQLITE_FULL;
    return Real(f)->pMethods->xWrite(Real(f), p, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
// The shared memory of write-ahead logging passes straight to the real layer, so its file can
// still grow while g_full is set; the shortage is simulated only for writes through Write.
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, p);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
// No memory-mapped pages: every read goes through Read, as every write goes through Write.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** p) {
    *p = nullptr;
    // SQLITE_OK with a null page means "not mapped", upon which SQLite falls back to an ordinary
    // read. An error code here would fail the query instead.
    return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) {
    return SQLITE_OK;
}

// SQLite allocates szOsFile bytes for f, which Install has made large enough for File and the real
// object behind it.
int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // SQLite calls xClose on a file whose pMethods is set, even after a failed open. So it starts
    // as null and is set only if the real layer set its own, which keeps Close from being called
    // without a real file to close.
    file->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    if (file->real->pMethods != nullptr)
        file->base.pMethods = &g_methods;
    return rc;
}

void Install() {
    g_real = sqlite3_vfs_find(nullptr);
    // The copy takes over every other function of the default layer, such as deleting and looking
    // up files, together with its private data; just the name, the object size and xOpen are
    // replaced.
    g_vfs = *g_real;
    g_vfs.zName = "scrivolo-full-disk";
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.xOpen = Open;
    // Version 3 of the table includes the shared memory functions and Fetch and Unfetch. The
    // entries are positional, so their order must follow SQLite's declaration.
    g_methods = sqlite3_io_methods{3,
                                   Close,
                                   Read,
                                   Write,
                                   Truncate,
                                   Sync,
                                   FileSize,
                                   Lock,
                                   Unlock,
                                   CheckReservedLock,
                                   FileControl,
                                   SectorSize,
                                   DeviceCharacteristics,
                                   ShmMap,
                                   ShmLock,
                                   ShmBarrier,
                                   ShmUnmap,
                                   Fetch,
                                   Unfetch};
    // The 1 makes it the default, so the index gets this layer without knowing of it. Connections
    // opened earlier keep the layer they began with.
    sqlite3_vfs_register(&g_vfs, 1);
}

// No connection may still use the wrapper here, which holds because each test's index is destroyed
// before TearDown. Clearing g_full keeps a test that stopped early from leaving the disk full for
// the next one.
void Remove() {
    sqlite3_vfs_unregister(&g_vfs);
    sqlite3_vfs_register(g_real, 1);
    g_full = false;
}

} // namespace full_disk

// Starts each test with rfc1.txt to rfc6.txt, where document N alone holds "wordN", so one search
// tells whether that document is in the index. The database lies beside the library folder, not in
// it, which keeps it out of what Library() compares.
class LibraryHostileTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        m_lib = m_dir / "rfc";
        fs::create_directories(m_lib);
        m_db = (m_dir / "library.sqlite").string();
        for (unsigned n = 1; n <= 6; ++n)
            Put(n);
    }
    // Replaces a file of the same number. A different fillerLines changes its length, which is how
    // the tests make a changed document. The temporary stream closes at the end of the statement,
    // so the bytes are in the file before an update reads it.
    void Put(unsigned n, int fillerLines = 12) {
        std::ofstream(m_lib / ("rfc" + std::to_string(n) + ".txt"), std::ios::binary)
            << NumberedRfc(n, fillerLines);
    }
    LibraryUpdateResult Update(CLibraryIndex& index) {
        return index.Update({m_lib.string()}, {}, nullptr, 2);
    }
    // The index is destroyed on return, so its connection and locks are gone before a test
    // damages, locks or protects the file.
    void Build() {
        CLibraryIndex index(m_db);
        ASSERT_TRUE(index.IsWritable());
        ASSERT_EQ(Update(index).indexed, 6u);
    }
    // An empty string stands for no hits, so a failed search shows up as a failed comparison
    // instead of an access to an empty vector.
    static std::string FirstDocument(const CLibraryIndex& index, const std::string& query) {
        const std::vector<LibrarySearchHit> hits = index.Search(query);
        return hits.empty() ? std::string() : hits.front().document;
    }
    // The library's own files, by name and bytes: no attack on the index may touch them.
    std::vector<std::pair<std::string, std::string>> Library() const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const fs::directory_entry& e : fs::directory_iterator(m_lib))
            files.emplace_back(e.path().filename().string(), ReadAll(e.path()));
        // Directory iteration has no fixed order; without sorting, two snapshots of the same files
        // could differ.
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path m_lib;
    std::string m_db;
};

TEST_F(LibraryHostileTest, DamagedFileIsMovedAsideAndTheIndexBuiltAgain) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;
        std::size_t messages; // an empty file is a new database: nothing to tell
    };
    // The half-size cut adds 1000 bytes so as not to end on a page boundary: 40960 bytes become
    // 21480, which is no multiple of 4096.
    const Case cases[] = {
        {"zeros",
         [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(65536, '\0'); },
         1},
        {"cut to nothing", [](const std::string& path) { fs::resize_file(path, 0); }, 0},
        {"cut to its header", [](const std::string& path) { fs::resize_file(path, 100); }, 1},
        {"cut inside a page",
         [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2 + 1000); }, 1},
        {"pages overwritten",
         [](const std::string& path) {
             // Opening for both reading and writing keeps the content; writing alone would
             // truncate the file.
             std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
             // The first 4096 bytes stay, so the file still begins with a valid SQLite header and
             // the damage shows only when later pages are read.
             f.seekp(4096);
             const std::string junk(static_cast<std::size_t>(fs::file_size(path)) - 4096, '\x55');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         },
         1},
    };
    const auto library = Library();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from nothing. A log left from the case before could be applied to the
        // new database, and an old ".damaged" file would satisfy the check below without anything
        // having been moved. Removing a missing file is no error.
        for (const char* suffix : {"", "-wal", "-shm", ".damaged"})
            fs::remove(m_db + suffix);
        Build();
        c.spoil(m_db);
        CLibraryIndex index(m_db);
        LibraryUpdateResult r;
        ASSERT_NO_THROW(r = Update(index));
        EXPECT_TRUE(r.error.empty()) << r.error;
        // Counted after the update and not after opening, so the test does not care which of the
        // two notices the damage.
        EXPECT_EQ(index.Messages().size(), c.messages);
        if (c.messages == 1) {
            EXPECT_NE(index.Messages()[0].find("moved aside"), std::string::npos) << index.Messages()[0];
            EXPECT_TRUE(fs::exists(m_db + ".damaged"));
        }
        EXPECT_EQ(index.DocumentCount(), 6u);
        EXPECT_EQ(FirstDocument(index, "word4"), "RFC4");
        EXPECT_EQ(IntegrityOf(m_db), "ok");
        EXPECT_EQ(Library(), library);
    }
}

TEST_F(LibraryHostileTest, RowsThatDoNotReadBackAreSaidOnceAndRebuiltByTheNextUpdate) {
    // These statements leave a database that SQLite itself can open and read; only the meaning of
    // the rows is broken. That is why opening is expected to succeed without a message and the
    // search to be the first to notice.
    static const char* const kDamages[] = {
        // The stored texts claim a length that their bytes do not give.
        "UPDATE text_parts SET body = x'01FFFF000078DA'",
        // The sections name ranges beyond their part of the text.
        "UPDATE section_rows SET start = start + 1000000",
        "UPDATE section_rows SET length = -1",
    };
    for (const char* damage : kDamages) {
        SCOPED_TRACE(damage);
        for (const char* suffix : {"", "-wal", "-shm", ".damaged", ".damaged-wal", ".damaged-shm"})
            fs::remove(m_db + suffix);
        Build();
        ASSERT_TRUE(ExecSql(m_db, damage));
        CLibraryIndex index(m_db);
        ASSERT_TRUE(index.IsWritable());
        EXPECT_TRUE(index.Messages().empty());
        std::vector<LibrarySearchHit> hits;
        ASSERT_NO_THROW(hits = index.Search("word3"));
        EXPECT_TRUE(hits.empty());
        // A second search over the same damage must not add a message: the count checked next is
        // still one.
        ASSERT_NO_THROW(index.Search("word5"));
        ASSERT_EQ(index.Messages().size(), 1u);
        EXPECT_NE(index.Messages()[0].find("damaged"), std::string::npos) << index.Messages()[0];

        LibraryUpdateResult r;
        ASSERT_NO_THROW(r = Update(index));
        EXPECT_TRUE(r.error.empty()) << r.error;
        // The library files have not changed, so all six being indexed again shows that the update
        // started from an empty database instead of trusting the old rows.
        EXPECT_EQ(r.indexed, 6u);
        EXPECT_TRUE(fs::exists(m_db + ".damaged"));
        EXPECT_EQ(FirstDocument(index, "word3"), "RFC3");
        // One message from the search that found the damage and one more from the update that
        // replaced the database.
        EXPECT_EQ(index.Messages().size(), 2u);
    }
}

TEST_F(LibraryHostileTest, WhatIsNoFileIsLeftAloneWithSearchOff) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"a folder",
         [](const std::string& path) {
             fs::create_directories(path);
             std::ofstream(fs::path(path) / "keep.txt") << "kept";
         }},
        {"a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all, because the case before may have left a folder with a file in it, which a
        // plain remove would refuse.
        fs::remove_all(m_db);
        c.make(m_db);
        // Kept for the comparison after the update: the index must not have replaced the folder or
        // pipe by a database. With a pipe there is a second trap, since a plain open for reading
        // waits until someone writes.
        const fs::file_type type = fs::status(m_db).type();
        CLibraryIndex index(m_db);
        EXPECT_FALSE(index.IsWritable());
        ASSERT_EQ(index.Messages().size(), 1u);
        EXPECT_NE(index.Messages()[0].find("is not a file"), std::string::npos) << index.Messages()[0];
        LibraryUpdateResult r;
        ASSERT_NO_THROW(r = Update(index));
        EXPECT_FALSE(r.written);
        EXPECT_TRUE(index.Search("word1").empty());
        EXPECT_EQ(index.Related("1").title, "");
        EXPECT_EQ(fs::status(m_db).type(), type);
        if (type == fs::file_type::directory) {
            EXPECT_EQ(ReadAll(fs::path(m_db) / "keep.txt"), "kept");
        }
        EXPECT_FALSE(fs::exists(m_db + ".damaged"));
    }
}

TEST_F(LibraryHostileTest, FileOrFolderThisUserMayNotWriteIsSearchedReadOnlyAndUnchanged) {
    struct Case {
        const char* name;
        bool lockLeft; // a lock file of an earlier run stays beside the database
        std::function<void(const fs::path& db)> protect;
    };
    // A read-only file blocks writing the database itself; a read-only folder blocks creating
    // files beside it, such as a lock or a log. The third case has the lock file already there, so
    // that its creation cannot be what fails.
    const Case cases[] = {
        {"read-only file", true, [](const fs::path& db) { fs::permissions(db, fs::perms::owner_read); }},
        {"read-only folder", false,
         [](const fs::path& db) {
             fs::permissions(db.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
         }},
        {"read-only folder, lock left", true,
         [](const fs::path& db) {
             fs::permissions(db.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the inner data folder or its database loses its rights. The programs' output goes
        // to home, which stays writable.
        const fs::path home = m_dir / c.name;
        const fs::path folder = home / "data";
        fs::create_directories(folder);
        const std::string db = (folder / "library.sqlite").string();
        {
            CLibraryIndex index(db);
            ASSERT_EQ(index.Update({m_lib.string()}).indexed, 6u);
        }
        if (!c.lockLeft)
            fs::remove(db + ".lock");
        const std::string before = ReadAll(db);
        // The programs run as another user than root, who writes whatever the permissions say.
        if (getuid() == 0) {
            // The recursive iterator below does not visit m_dir itself, so it is handed over
            // separately. Without the change of owner, the owner permissions set by protect would
            // not apply to the user the programs run as.
            ASSERT_EQ(chown(m_dir.c_str(), Program::kNobody, Program::kNobody), 0);
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(m_dir))
                ASSERT_EQ(lchown(e.path().c_str(), Program::kNobody, Program::kNobody), 0) << e.path();
        }
        c.protect(db);
        // Gives the reindex something it would have to write. That "word7" is not found
        // afterwards, and that the bytes are equal, shows that nothing got in.
        std::ofstream(m_lib / "rfc7.txt", std::ios::binary) << NumberedRfc(7);

        const Outcome reindex =
            Program(home, "reindex", {"reindex", "--db", db, "--library", m_lib.string()}, true).Wait();
        EXPECT_EQ(reindex.status, 1) << reindex.err;
        EXPECT_NE(reindex.err.find("cannot be written"), std::string::npos) << reindex.err;
        EXPECT_NE(reindex.err.find("read-only"), std::string::npos) << reindex.err;
        const Outcome search = Program(home, "search", {"search", "--db", db, "word2"}, true).Wait();
        EXPECT_EQ(search.status, 0) << search.err;
        EXPECT_NE(search.out.find("\"document\": \"RFC2\""), std::string::npos) << search.out;
        const Outcome none = Program(home, "none", {"search", "--db", db, "word7"}, true).Wait();
        EXPECT_TRUE(none.out.empty()) << none.out;
        EXPECT_EQ(ReadAll(db), before);
        EXPECT_FALSE(fs::exists(db + ".damaged"));
        // The rights come back so that the folder can be deleted at the end, and rfc7.txt goes
        // because the next case expects six documents again.
        fs::permissions(folder, fs::perms::owner_all);
        fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write);
        fs::remove(m_lib / "rfc7.txt");
    }
}

TEST_F(LibraryHostileTest, WriterLockOfAnotherProcessLeavesThisOneReadOnly) {
    Build();
    const std::string lockPath = m_db + ".lock";
    // The descriptor is left open on purpose: an flock lasts as long as the open file does, here
    // until the child exits. LOCK_NB makes a lock already taken a failed Held() and not a wait
    // without end.
    Holder holder([&] {
        const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
        return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    });
    ASSERT_TRUE(holder.Held());
    Put(7);
    CLibraryIndex index(m_db);
    EXPECT_FALSE(index.IsWritable());
    ASSERT_EQ(index.Messages().size(), 1u);
    EXPECT_NE(index.Messages()[0].find("Another copy"), std::string::npos);
    EXPECT_FALSE(Update(index).written);
    EXPECT_EQ(FirstDocument(index, "word5"), "RFC5");
    EXPECT_TRUE(index.Search("word7").empty());
    holder.Release();

    CLibraryIndex after(m_db);
    ASSERT_TRUE(after.IsWritable());
    // One and not seven: the six documents from Build are unchanged, and rfc7.txt is the one that
    // the locked-out index could not add.
    EXPECT_EQ(Update(after).indexed, 1u);
    EXPECT_EQ(FirstDocument(after, "word7"), "RFC7");
}

TEST_F(LibraryHostileTest, DatabaseLockOfAnotherProgramTurnsSearchOffUntilItEnds) {
    Build();
    // Another program's exclusive lock: no reader or writer of ours may come in while it lasts.
    Holder holder([&] {
        // The handle is never closed, so the transaction stays open until the child exits. In
        // write-ahead logging BEGIN EXCLUSIVE alone would still let readers in; the exclusive
        // locking mode is what shuts them out.
        sqlite3* db = nullptr;
        return sqlite3_open(m_db.c_str(), &db) == SQLITE_OK &&
               sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM meta;", nullptr,
                            nullptr, nullptr) == SQLITE_OK;
    });
    ASSERT_TRUE(holder.Held());
    {
        CLibraryIndex index(m_db);
        EXPECT_FALSE(index.IsWritable());
        ASSERT_EQ(index.Messages().size(), 1u);
        EXPECT_NE(index.Messages()[0].find("another program is using it"), std::string::npos)
            << index.Messages()[0];
        LibraryUpdateResult r;
        ASSERT_NO_THROW(r = Update(index));
        EXPECT_FALSE(r.written);
        EXPECT_TRUE(index.Search("word5").empty());
    }
    holder.Release();
    CLibraryIndex after(m_db);
    ASSERT_TRUE(after.IsWritable());
    // The DELETE was never committed, so SQLite discards it once the holder is gone and the new
    // index finds its meta rows as before, with nothing to report.
    EXPECT_TRUE(after.Messages().empty());
    EXPECT_EQ(FirstDocument(after, "word5"), "RFC5");
    EXPECT_FALSE(fs::exists(m_db + ".damaged"));
}

class LibraryFullDiskTest : public LibraryHostileTest {
protected:
    void SetUp() override {
        LibraryHostileTest::SetUp();
        // Installed before any test body opens a database, so every connection of the test goes
        // through the wrapper.
        full_disk::Install();
    }
    void TearDown() override {
        full_disk::Remove();
        LibraryHostileTest::TearDown();
    }
};

TEST_F(LibraryFullDiskTest, UpdateStopsWithOneMessageKeepsWhatWasThereAndGoesOnOnceThereIsRoom) {
    Build();
    // Thirty-four longer documents, so that the update has to make the database files grow; writes
    // that fit into the present size would still succeed.
    for (unsigned n = 7; n <= 40; ++n)
        Put(n, 200);
    full_disk::g_full = true;
    CLibraryIndex index(m_db);
    // Opening an index that already exists is expected to work on a full disk; it is the update
    // that runs out of room.
    ASSERT_TRUE(index.IsWritable());
    LibraryUpdateResult r;
    ASSERT_NO_THROW(r = Update(index));
    EXPECT_NE(r.error.find("No space left on device"), std::string::npos) << r.error;
    ASSERT_EQ(index.Messages().size(), 1u);
    EXPECT_EQ(index.Messages()[0], r.error);
    // The failure must not turn the index read-only, because the same object is used again once
    // there is room.
    EXPECT_TRUE(index.IsWritable());
    EXPECT_EQ(FirstDocument(index, "word3"), "RFC3");
    EXPECT_TRUE(index.Search("word40").empty());
    EXPECT_EQ(IntegrityOf(m_db), "ok");
    EXPECT_FALSE(fs::exists(m_db + ".damaged"));

    full_disk::g_full = false;
    ASSERT_NO_THROW(r = Update(index));
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(index.DocumentCount(), 40u);
    EXPECT_EQ(FirstDocument(index, "word40"), "RFC40");
    EXPECT_EQ(IntegrityOf(m_db), "ok");
}

TEST_F(LibraryFullDiskTest, NewIndexOnAFullDiskSaysSoAndSearchesNothing) {
    // Set before the database exists. A new file has size 0, so the first write of its header
    // already counts as growth and fails.
    full_disk::g_full = true;
    {
        CLibraryIndex index(m_db);
        EXPECT_FALSE(index.IsWritable());
        ASSERT_EQ(index.Messages().size(), 1u);
        EXPECT_NE(index.Messages()[0].find("No space left on device"), std::string::npos)
            << index.Messages()[0];
        LibraryUpdateResult r;
        ASSERT_NO_THROW(r = Update(index));
        EXPECT_FALSE(r.written);
        EXPECT_TRUE(index.Search("word1").empty());
    }
    full_disk::g_full = false;
    // A new object: the first was opened without room, and the test asks no recovery of it, only
    // that what it left behind does not hinder the next.
    CLibraryIndex later(m_db);
    ASSERT_TRUE(later.IsWritable());
    EXPECT_EQ(Update(later).indexed, 6u);
}

TEST_F(LibraryHostileTest, TwoReindexProcessesAtOnceLeaveOneWholeIndex) {
    for (unsigned n = 7; n <= 150; ++n)
        Put(n, 40);
    const std::vector<std::string> args = {"reindex", "--db", m_db, "--library", m_lib.string()};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each round changes twenty files, and after the first adds twenty, so that both have work.
        for (unsigned n = 1; n <= 20; ++n)
            Put(n, 41 + round);
        // 150, 170 and 190 for the three rounds. The loop below adds 151 to 170 in the second
        // round and 171 to 190 in the third; in the first, round > 0 keeps it from running.
        const unsigned total = 150 + 20 * static_cast<unsigned>(round);
        for (unsigned n = total - 19; round > 0 && n <= total; ++n)
            Put(n, 40);
        // Both are started before either is waited for, so they can overlap. How they do is up to
        // the system, so one success and one refusal are as acceptable as two successes in a row.
        Program first(m_dir, "first", args), second(m_dir, "second", args);
        const Outcome a = first.Wait(), b = second.Wait();
        int written = 0;
        for (const Outcome* r : {&a, &b}) {
            if (r->status == 0) {
                ++written;
                EXPECT_NE(r->err.find("indexed"), std::string::npos) << r->err;
            } else {
                EXPECT_EQ(r->status, 1) << r->err;
                EXPECT_NE(r->err.find("Another copy of Scrivolo is updating"), std::string::npos) << r->err;
            }
        }
        EXPECT_GE(written, 1);
        EXPECT_EQ(IntegrityOf(m_db), "ok");
        // A third run, alone, is the proof of completeness: "0 indexed" with the full total
        // unchanged means that the two before it left no document out and none outdated.
        const Outcome after = Program(m_dir, "after", args).Wait();
        ASSERT_EQ(after.status, 0) << after.err;
        EXPECT_NE(after.err.find("0 indexed, " + std::to_string(total) + " unchanged"), std::string::npos)
            << after.err;
        // A document rewritten in each round, two that were there from the start and stay as they
        // are, and the newest; in the first round the last two are the same.
        for (const unsigned n : {1u, 75u, 150u, total}) {
            const Outcome search =
                Program(m_dir, "search", {"search", "--db", m_db, "word" + std::to_string(n)}).Wait();
            EXPECT_NE(search.out.find("\"document\": \"RFC" + std::to_string(n) + "\""), std::string::npos)
                << n << search.out << search.err;
        }
    }
    EXPECT_FALSE(fs::exists(m_db + ".damaged"));
}

TEST(RfcIndexXmlHostile, ReferencesAtTheirBoundsAndTitlesOfAmpersands) {
    struct Case {
        std::string title;
        std::string decoded;
    };
    // In the row without characters, D800 is a surrogate, 0 is the null character and 1114112 is
    // 0x110000, one past the last code point; each becomes U+FFFD. In "&&amp;&" only the middle
    // reference is decoded, which gives three ampersands. With 1048576 ampersands, a search to the
    // end from each would take about 550 billion steps.
    const Case cases[] = {
        {"&amp", "&amp"},                  // no semicolon: as written
        {"&#x1F600;", "\xF0\x9F\x98\x80"}, // the longest that is read
        {"&#x0001F600;", "&#x0001F600;"},  // a reference longer than any is text
        {"&#xD800; &#0; &#1114112;", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD"}, // no character
        {"a &bogus; b", "a &bogus; b"},
        {"&&amp;&", "&&&"},
        // Ampersands without end, each once looked for its semicolon to the end of the text.
        {std::string(1 << 20, '&') + ";", std::string(1 << 20, '&') + ";"},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters so that a failure does not print the title of a megabyte.
        SCOPED_TRACE(c.title.substr(0, 40));
        const std::vector<RfcIndexXmlEntry> entries =
            ParseRfcIndexXml("<rfc-entry><doc-id>RFC1</doc-id><title>" + c.title + "</title></rfc-entry>");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].title, c.decoded);
    }
}

} // namespace
