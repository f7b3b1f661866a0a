// The title that the RFC index gives a document travels on its window, so that whoever shows the
// window (the tab strip) can read it without knowing the index.
#pragma once

// A document window's title as the RFC index gives it ("RFC 9110: HTTP Semantics"), a property of
// its QMdiSubWindow; the tab then reads "RFC 9110", and its tooltip shows the title under the file's
// path.
inline constexpr char RFC_TITLE_PROPERTY[] = "rfcTitle";
