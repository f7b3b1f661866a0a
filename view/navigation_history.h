// The lines a view was sent to, oldest first, and where in that record the view stands.
#pragma once

#include "rfc_text.h"

#include <cstdint>

class CNavigationHistory {
public:
    void Reset() {
        m_arHistory.clear();
        m_nHistoryPos = -1;
    }
    // Records a line; a record after a step back drops the entries ahead of it.
    void Push(uint32_t nLine) {
        if (m_nHistoryPos + 1 < static_cast<int>(m_arHistory.size()))
            m_arHistory.resize(static_cast<std::size_t>(m_nHistoryPos + 1));
        m_arHistory.push_back(nLine);
        ++m_nHistoryPos;
    }
    bool IsAtEnd() const { return m_nHistoryPos == static_cast<int>(m_arHistory.size()) - 1; }
    bool CanGoBack() const { return m_nHistoryPos > 0; }
    bool CanGoForward() const { return !IsAtEnd(); }
    // Steps back or forward and returns the line of the new current entry. Only call when the
    // step is possible.
    uint32_t Back() { return m_arHistory[static_cast<std::size_t>(--m_nHistoryPos)]; }
    uint32_t Forward() { return m_arHistory[static_cast<std::size_t>(++m_nHistoryPos)]; }

    CDWordArray m_arHistory;
    int m_nHistoryPos = -1;
};
