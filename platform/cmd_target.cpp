/*
 * Looks up a command id, then either updates its UI state or runs its handler.
 */
#include "cmd_target.h"

bool CCmdTarget::OnCmdMsg(UINT nID, CCmdUI* pUI) {
    const auto it = m_commandMap.find(nID);
    if (it == m_commandMap.end())
        return false;
    const Entry& entry = it->second;
    if (pUI != nullptr) {
        if (entry.update) {
            // Enabled by default, so an update handler need only switch it off.
            pUI->Enable(TRUE);
            entry.update(pUI);
        } else {
            pUI->Enable(entry.command ? TRUE : FALSE);
        }
        return true;
    }
    if (!entry.command)
        return false;
    entry.command();
    return true;
}
