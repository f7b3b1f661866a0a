// scrivolo-help-gen GUIDE OUTPUT TITLE: writes the HTML help from the user guide, through the load
// that the viewer uses, so that the help shows the guide without its page furniture.
#include "help_html.h"
#include "rfc_document.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "Usage: scrivolo-help-gen GUIDE OUTPUT TITLE\n");
        return 2;
    }
    auto doc = std::make_unique<CRfcDocument>();
    try {
        CDiskFile file(argv[1]);
        doc->LoadRfc(&file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scrivolo-help-gen: %s: %s\n", argv[1], e.what());
        return 1;
    }
    const RfcText text = doc->Text(DisplayMode::NoHeaderFooter);
    const std::string html = RenderHelpHtml(std::string(text.text, text.length), text.headings, argv[3]);

    // Written beside the target and renamed over it, so that a failed run leaves no half page.
    const std::string temp = std::string(argv[2]) + ".tmp";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    bool written = out != nullptr && std::fwrite(html.data(), 1, html.size(), out) == html.size();
    if (out != nullptr && std::fclose(out) != 0)
        written = false;
    if (!written || std::rename(temp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "scrivolo-help-gen: cannot write %s\n", argv[2]);
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
