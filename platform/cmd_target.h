// Command targets: each object that answers commands keeps a map from command id to its handler
// and its update handler. The router asks the targets of the active route in turn.
#pragma once

#include "afx_ids.h"

#include <QString>

#include <functional>
#include <unordered_map>

// The state an update handler gives a command: enabled, checked, and optionally a new text.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    void Enable(BOOL bOn = TRUE) { m_bEnabled = bOn != 0; }
    void SetCheck(int nCheck = 1) {
        m_nCheck = nCheck;
        m_bCheckSet = true;
    }
    void SetText(const QString& text) {
        m_strText = text;
        m_bTextSet = true;
    }

    UINT m_nID;
    bool m_bEnabled = false;
    int m_nCheck = 0;
    bool m_bCheckSet = false;
    QString m_strText;
    bool m_bTextSet = false;
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // With pUI: runs the update handler (or enables a command that has only a handler) and
    // returns true when this target knows the command. Without: runs the handler.
    virtual bool OnCmdMsg(UINT nID, CCmdUI* pUI);

protected:
    template <class T> void OnCommand(UINT nID, void (T::*handler)()) {
        T* self = static_cast<T*>(this);
        m_commandMap[nID].command = [self, handler] { (self->*handler)(); };
    }
    template <class T> void OnUpdateCommand(UINT nID, void (T::*handler)(CCmdUI*)) {
        T* self = static_cast<T*>(this);
        m_commandMap[nID].update = [self, handler](CCmdUI* ui) { (self->*handler)(ui); };
    }
    void OnCommand(UINT nID, std::function<void()> handler) {
        m_commandMap[nID].command = std::move(handler);
    }
    void OnUpdateCommand(UINT nID, std::function<void(CCmdUI*)> handler) {
        m_commandMap[nID].update = std::move(handler);
    }

private:
    struct Entry {
        std::function<void()> command;
        std::function<void(CCmdUI*)> update;
    };
    std::unordered_map<UINT, Entry> m_commandMap;
};
