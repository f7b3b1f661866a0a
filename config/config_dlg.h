// The configuration dialog: a face, a colour, bold and underline for each of the three classes of
// text line, and the display flags. It opens on the settings in memory; OK checks every number
// and then stores all the settings at once, in memory and in the profile.
#pragma once

#include "dialog.h"
#include "settings.h"

#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class CConfigDlg : public CDialog {
public:
    // One group of the dialog: the controls' values for one font setting.
    struct CFontGroup {
        int m_nRed = 0;
        int m_nGreen = 0;
        int m_nBlue = 0;
        QString m_strFace;
        BOOL m_bBold = FALSE;
        BOOL m_bUnderline = FALSE;
    };

    explicit CConfigDlg(QWidget* pParent = nullptr);

    void SetGroupFromFormat(FontSettingId group, const FontSetting& cf);
    FontSetting FormatFromGroup(FontSettingId group) const;

    void OnLoadDefault();

    BOOL m_bShowMaximised = FALSE;
    BOOL m_bShowOriginal = FALSE;
    BOOL m_bFullContents = FALSE;
    std::array<CFontGroup, 3> m_groups; // by FontSettingId
    // The bars beside the lines that errata correct, technical and editorial.
    COLORREF m_crErrataTechnical = 0;
    COLORREF m_crErrataEditorial = 0;

    // The faces offered in every list, in this order.
    static const QStringList& StandardFaces();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    // The controls of one group, and the ids they answer to.
    struct CGroupControls {
        int idFace, idBold, idUnderline, idRed, idGreen, idBlue, idColorButton;
        QComboBox* face = nullptr;
        QCheckBox* bold = nullptr;
        QCheckBox* underline = nullptr;
        QLineEdit* red = nullptr;
        QLineEdit* green = nullptr;
        QLineEdit* blue = nullptr;
        QToolButton* colorButton = nullptr;
        QLabel* sample = nullptr;
    };

    void CreateControls();
    QWidget* CreateGroup(FontSettingId group, const QString& title, const QString& sampleText);
    CGroupControls& Controls(FontSettingId group) { return m_controls[static_cast<std::size_t>(group)]; }
    CFontGroup& Group(FontSettingId group) { return m_groups[static_cast<std::size_t>(group)]; }
    const CFontGroup& Group(FontSettingId group) const { return m_groups[static_cast<std::size_t>(group)]; }
    // A face that none of the standard entries begins with stays in the list as an entry of its own,
    // so that OK keeps it instead of storing an empty name.
    void KeepFaceSelectable(FontSettingId group);
    void ExchangeColor(CDataExchange* pDX, int nIDC, int& value);
    // The colour that the three numbers of a group give now; invalid while one of them is not 0..255.
    QColor ColorOfControls(FontSettingId group) const;
    void OnChooseColor(FontSettingId group);
    // The colour button and the sample line follow every change of a group's controls.
    void UpdatePreview(FontSettingId group);
    QWidget* CreateErrataGroup();
    void OnChooseErrataColor(COLORREF& color);
    void UpdateErrataButtons();

    std::array<CGroupControls, 3> m_controls;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnLoadDefault = nullptr;
    QCheckBox* m_chkShowMaximised = nullptr;
    QCheckBox* m_chkShowOriginal = nullptr;
    QCheckBox* m_chkFullContents = nullptr;
    QToolButton* m_btnErrataTechnical = nullptr;
    QToolButton* m_btnErrataEditorial = nullptr;
};

// Runs the configuration dialog modally over the main window.
void ShowConfigDialog();
