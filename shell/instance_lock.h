// Which of the programs started at the same moment is the one that listens for the others: the one
// that holds the lock file beside the instance socket. The lock goes with the process, however it
// ends, so a program that crashed never keeps a later one from listening.
#pragma once

#include <QString>

class CInstanceLock {
public:
    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Takes the lock of the socket name (the file name + ".lock"), without waiting; false while
    // another program holds it, or when the file cannot be made.
    bool TryLock(const QString& socketName);
    bool IsLocked() const { return m_nFd >= 0; }

private:
    int m_nFd = -1;
};
