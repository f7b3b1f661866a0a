/*
 * Edits the text formats, errata colours and display flags as values that exist in three places:
 * the global settings, the dialog's members and its controls. The constructor copies the globals
 * into the members and then builds the controls, DoDataExchange moves values between members and
 * controls in either direction, and OnOK hands the members to the Store functions. What is typed
 * into a font group stays in its controls until UpdateData(TRUE), so the live preview reads the
 * controls. The errata colours take no part in the exchange: choosing one changes its member at
 * once, and the buttons are redrawn from the members.
 */
#include "config_dlg.h"

#include "data_exchange.h"
#include "frame.h"
#include "icons.h"
#include "resource.h"
#include "rich_edit.h"
#include "win_app.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Configuration (Take effect when open next RFC)");

// The value of the enumeration is itself the position in the three-element arrays, so it has to
// stay within 0 to 2 and keep its meaning for both m_groups and m_controls.
std::size_t Index(FontSettingId group) {
    return static_cast<std::size_t>(group);
}

// A heading with a sunken line running from it to the right edge.
QLayout* Heading(const QString& text, QWidget* parent) {
    // Created without a parent: the layout belongs to nobody until the caller adds it to another
    // layout, which then owns it. The labels and the line belong to the parent widget from the
    // start.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(text, parent));
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    row->addWidget(line, 1);
    return row;
}

// Draws the icon of a colour button. An invalid colour is a legal argument and stands for numbers
// that do not make a colour at the moment.
QIcon ColorSwatch(const QColor& color, const QSize& size) {
    QPixmap pixmap(size);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // An outline drawn with a pen one pixel wide reaches one pixel past the rectangle's width and
    // height. For a 24 by 14 icon the box is therefore 23 by 13, and its right and bottom edges
    // still fall inside the pixmap.
    const QRect box = pixmap.rect().adjusted(0, 0, -1, -1);
    if (color.isValid()) {
        painter.fillRect(box, color);
    } else {
        // No colour while a number is not one: an empty box crossed out.
        painter.setPen(QColor(0x8d, 0x98, 0xa3));
        painter.drawLine(box.topLeft(), box.bottomRight());
    }
    painter.setPen(QColor(0x4f, 0x5b, 0x66));
    painter.drawRect(box);
    return QIcon(pixmap);
}

// The value of a colour edit as the check of OK sees it; -1 when it would not pass.
int ChannelOf(const QLineEdit* edit) {
    bool ok = false;
    // Spaces around the number are ignored: " 12 " gives 12. An empty edit fails the conversion
    // and "300" fails the range, and both end as -1, which no real channel can be.
    const int value = edit->text().trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 255 ? value : -1;
}

} // namespace

// The list is built on the first call and shared afterwards, so the reference stays valid for
// callers that keep it.
const QStringList& CConfigDlg::StandardFaces() {
    static const QStringList faces = {QStringLiteral("Courier New"), QStringLiteral("Courier"),
                                      QStringLiteral("Andale Mono")};
    return faces;
}

// The order matters. The members are filled first because CreateControls already draws the errata
// buttons from them, and the ids are set before it because CreateGroup registers each control
// under its id.
CConfigDlg::CConfigDlg(QWidget* pParent) : CDialog(pParent) {
    m_bShowOriginal = g_bShowOriginal;
    m_bShowMaximised = g_bMaximise;
    m_bFullContents = g_bFullContents;
    m_crErrataTechnical = g_crErrataTechnical;
    m_crErrataEditorial = g_crErrataEditorial;
    SetGroupFromFormat(FontSettingId::Default, g_cfDefault);
    SetGroupFromFormat(FontSettingId::Section, g_cfSection);
    SetGroupFromFormat(FontSettingId::HeaderFooter, g_cfHeaderFooter);

    // Assigning a whole CGroupControls also resets its control pointers to null, so this can only
    // be done before the controls exist. Repeating it later would lose them.
    Controls(FontSettingId::Default) = {IDC_DEFAULT_FACE,        IDC_DEFAULT_BOLD,  IDC_DEFAULT_UNDERLINE,
                                        IDC_DEFAULT_RED,         IDC_DEFAULT_GREEN, IDC_DEFAULT_BLUE,
                                        IDC_DEFAULT_COLOR_BUTTON};
    Controls(FontSettingId::Section) = {IDC_SECTION_FACE,        IDC_SECTION_BOLD,  IDC_SECTION_UNDERLINE,
                                        IDC_SECTION_RED,         IDC_SECTION_GREEN, IDC_SECTION_BLUE,
                                        IDC_SECTION_COLOR_BUTTON};
    Controls(FontSettingId::HeaderFooter) = {IDC_HF_FACE,  IDC_HF_BOLD, IDC_HF_UNDERLINE,   IDC_HF_RED,
                                             IDC_HF_GREEN, IDC_HF_BLUE, IDC_HF_COLOR_BUTTON};
    CreateControls();
}

// Builds all the widgets once, from the constructor. Each is a child of the dialog or of a group
// box inside it, so Qt deletes them with the dialog and the member pointers own nothing.
void CConfigDlg::CreateControls() {
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("configDialog"));

    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnLoadDefault = new QPushButton(QStringLiteral("Load Default"), this);
    // The exchange finds controls by id, not by pointer, so a control that DoDataExchange names
    // has to be registered here or in CreateGroup before the first UpdateData.
    SetDlgItem(IDOK, m_btnOK);
    SetDlgItem(IDCANCEL, m_btnCancel);
    SetDlgItem(IDC_LOAD_DEFAULT, m_btnLoadDefault);
    // The slots are called through lambdas so that the virtual OnOK and OnCancel run, just as they
    // would for any other way of reaching them.
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_btnLoadDefault, &QPushButton::clicked, this, [this] { OnLoadDefault(); });

    auto* icon = new QLabel(this);
    icon->setPixmap(LoadResourceIcon("config").pixmap(32, 32));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    icon->setObjectName(QStringLiteral("configIcon"));

    auto* groups = new QVBoxLayout;
    groups->addWidget(CreateGroup(FontSettingId::Default, QStringLiteral("Default"),
                                  QStringLiteral("   Body text of an RFC, between its headings.")));
    groups->addWidget(CreateGroup(FontSettingId::Section, QStringLiteral("Section:"),
                                  QStringLiteral("3.1.  Message Format")));
    groups->addWidget(CreateGroup(FontSettingId::HeaderFooter, QStringLiteral("Header and Footer:"),
                                  QStringLiteral("RFC 9999            Sample Title            May 2024")));
    // This call sets the two errata button pointers, which the keyboard order further down relies
    // on.
    groups->addWidget(CreateErrataGroup());

    m_chkShowMaximised = new QCheckBox(QStringLiteral("Show the RFC file maximised."), this);
    m_chkShowOriginal =
        new QCheckBox(QStringLiteral("Show the original RFC file and reserve headers and footers."), this);
    SetDlgItem(IDC_SHOW_MAXIMISED, m_chkShowMaximised);
    m_chkFullContents = new QCheckBox(
        QStringLiteral("Index the full contents: appendices, unnumbered sections and old RFCs' headings."),
        this);
    SetDlgItem(IDC_SHOW_ORIGINAL, m_chkShowOriginal);
    SetDlgItem(IDC_FULL_CONTENTS, m_chkFullContents);
    auto* flags = new QVBoxLayout;
    flags->addWidget(m_chkShowMaximised);
    flags->addWidget(m_chkShowOriginal);
    flags->addWidget(m_chkFullContents);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnLoadDefault);
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);

    // The picture stands left of the groups; the groups and the check boxes share one left edge.
    auto* grid = new QGridLayout(this);
    grid->addLayout(Heading(QStringLiteral("Font"), this), 0, 0, 1, 2);
    grid->addWidget(icon, 1, 0);
    grid->addLayout(groups, 1, 1);
    grid->addLayout(Heading(QStringLiteral("Show RFC"), this), 2, 0, 1, 2);
    grid->addLayout(flags, 3, 1);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // The first column is kept as wide as the 32 pixel picture, so the groups and check boxes to
    // its right start at the same place in every row.
    grid->setColumnMinimumWidth(0, 32);
    grid->setRowMinimumHeight(2, grid->spacing() * 3);
    // A fixed frame, as large as its contents at the font in use.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // The order of the keyboard: buttons, display flags, then each group from its list to its colour.
    QList<QWidget*> order = {m_btnOK,           m_btnCancel,      m_btnLoadDefault, m_chkShowMaximised,
                             m_chkShowOriginal, m_chkFullContents};
    for (FontSettingId group :
         {FontSettingId::Default, FontSettingId::Section, FontSettingId::HeaderFooter}) {
        const CGroupControls& c = Controls(group);
        order << c.face << c.bold << c.underline << c.red << c.green << c.blue << c.colorButton;
    }
    order << m_btnErrataTechnical << m_btnErrataEditorial;
    // Each call links just two neighbours, so the chain has to be made from front to back: for A,
    // B, C first A to B, then B to C. Stopping at i + 1 keeps the last pair inside the list. A new
    // control has to be added to the list to get its place.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    m_btnOK->setFocus(Qt::OtherFocusReason);
}

// Creates one font group, stores its controls in the entry for the group and registers them under
// the ids set by the constructor. The three groups differ just in their entry, title and sample
// line, so a change here applies to all of them.
QWidget* CConfigDlg::CreateGroup(FontSettingId group, const QString& title, const QString& sampleText) {
    CGroupControls& c = Controls(group);
    auto* box = new QGroupBox(title, this);
    auto* grid = new QGridLayout(box);

    c.face = new QComboBox(box);
    c.face->addItems(StandardFaces());
    c.face->setEditable(false);
    c.bold = new QCheckBox(QStringLiteral("Bold"), box);
    c.underline = new QCheckBox(QStringLiteral("Underline"), box);

    // Digits only as they are typed; what gets in otherwise is caught by the check of OK.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box);
    // Measured in the dialog's own font, so the width of five digits, more than the three a
    // channel needs, follows the font size.
    const int editWidth = fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12;
    // Captures by reference because it is used just while this function runs. The connections
    // below outlive the call and so capture the group by value.
    auto makeEdit = [&](const QString& name) {
        auto* edit = new QLineEdit(box);
        edit->setValidator(digits);
        edit->setFixedWidth(editWidth);
        edit->setAccessibleName(name);
        return edit;
    };
    c.red = makeEdit(QStringLiteral("Red"));
    c.green = makeEdit(QStringLiteral("Green"));
    c.blue = makeEdit(QStringLiteral("Blue"));

    c.colorButton = new QToolButton(box);
    c.colorButton->setToolTip(QStringLiteral("Choose the colour"));
    c.colorButton->setAccessibleName(QStringLiteral("Choose the colour"));
    c.colorButton->setIconSize(QSize(24, 14));

    c.sample = new QLabel(sampleText, box);
    c.sample->setFrameShape(QFrame::StyledPanel);
    c.sample->setFrameShadow(QFrame::Sunken);
    // Without this the label would not paint its own background, and the page colour set below
    // would not show.
    c.sample->setAutoFillBackground(true);
    c.sample->setContentsMargins(4, 2, 4, 2);
    c.sample->setTextFormat(Qt::PlainText);
    // The sample sits on the colour of the page, whatever the dialog's own colours are.
    QPalette page = c.sample->palette();
    page.setColor(QPalette::Window, page.color(QPalette::Base));
    c.sample->setPalette(page);

    auto* fontLabel = new QLabel(QStringLiteral("Font:"), box);
    // The buddy is where the keyboard focus goes from the label, and it also links the two for
    // assistive tools.
    fontLabel->setBuddy(c.face);
    auto* colorLabel = new QLabel(QStringLiteral("Color:"), box);
    colorLabel->setBuddy(c.red);

    grid->addWidget(fontLabel, 0, 0);
    grid->addWidget(c.face, 0, 1, 1, 7);
    grid->addWidget(c.bold, 0, 9);
    grid->addWidget(colorLabel, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("R"), box), 1, 1, Qt::AlignRight);
    grid->addWidget(c.red, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("G"), box), 1, 3, Qt::AlignRight);
    grid->addWidget(c.green, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("B"), box), 1, 5, Qt::AlignRight);
    grid->addWidget(c.blue, 1, 6);
    grid->addWidget(c.colorButton, 1, 7);
    grid->addWidget(c.underline, 1, 9);
    grid->addWidget(c.sample, 2, 0, 1, 10);
    // The empty column 8 takes all the spare width and so pushes Bold and Underline to the right
    // edge, in line with each other.
    grid->setColumnMinimumWidth(8, 24);
    grid->setColumnStretch(8, 1);

    SetDlgItem(c.idFace, c.face);
    SetDlgItem(c.idBold, c.bold);
    SetDlgItem(c.idUnderline, c.underline);
    SetDlgItem(c.idRed, c.red);
    SetDlgItem(c.idGreen, c.green);
    SetDlgItem(c.idBlue, c.blue);
    SetDlgItem(c.idColorButton, c.colorButton);

    connect(c.colorButton, &QToolButton::clicked, this, [this, group] { OnChooseColor(group); });
    // One handler for every control of the group. It redraws from the current state of all of
    // them, so it does not matter which one changed.
    const auto preview = [this, group] { UpdatePreview(group); };
    for (QLineEdit* edit : {c.red, c.green, c.blue})
        connect(edit, &QLineEdit::textChanged, this, preview);
    for (QCheckBox* check : {c.bold, c.underline})
        connect(check, &QCheckBox::toggled, this, preview);
    connect(c.face, &QComboBox::currentIndexChanged, this, preview);
    // Comes last because it reads every control of the group. It gives the button and the sample a
    // proper look before any value has been loaded.
    UpdatePreview(group);
    return box;
}

namespace {

QColor ToQColor(COLORREF color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

} // namespace

// Creates the two errata colour buttons. They are not connected to the exchange; each click
// handler passes its own colour member by reference to OnChooseErrataColor, so one function serves
// both.
QWidget* CConfigDlg::CreateErrataGroup() {
    auto* box = new QGroupBox(QStringLiteral("Errata:"), this);
    auto* row = new QHBoxLayout(box);
    const auto makeButton = [&](const QString& text, const QString& name) {
        auto* label = new QLabel(text, box);
        auto* button = new QToolButton(box);
        button->setObjectName(name);
        button->setIconSize(QSize(24, 14));
        button->setToolTip(QStringLiteral("Choose the colour"));
        button->setAccessibleName(text);
        label->setBuddy(button);
        row->addWidget(label);
        row->addWidget(button);
        row->addSpacing(16);
        return button;
    };
    m_btnErrataTechnical = makeButton(QStringLiteral("Technical:"), QStringLiteral("errataTechnicalColor"));
    m_btnErrataEditorial = makeButton(QStringLiteral("Editorial:"), QStringLiteral("errataEditorialColor"));
    row->addStretch(1);
    SetDlgItem(IDC_ERRATA_TECHNICAL_COLOR, m_btnErrataTechnical);
    SetDlgItem(IDC_ERRATA_EDITORIAL_COLOR, m_btnErrataEditorial);
    connect(m_btnErrataTechnical, &QToolButton::clicked, this,
            [this] { OnChooseErrataColor(m_crErrataTechnical); });
    connect(m_btnErrataEditorial, &QToolButton::clicked, this,
            [this] { OnChooseErrataColor(m_crErrataEditorial); });
    // Both button pointers are set by now, which UpdateErrataButtons needs, as it draws the two
    // together.
    UpdateErrataButtons();
    return box;
}

// Changes the member that the reference names, not the stored setting. The new colour reaches the
// settings with OnOK and is dropped with the dialog on Cancel.
void CConfigDlg::OnChooseErrataColor(COLORREF& color) {
    const QColor chosen = QColorDialog::getColor(ToQColor(color), this);
    // Cancelling the colour dialog gives an invalid colour, and the old one is kept.
    if (!chosen.isValid())
        return;
    color = RGB(chosen.red(), chosen.green(), chosen.blue());
    UpdateErrataButtons();
}

void CConfigDlg::UpdateErrataButtons() {
    // Both pointers are assigned together in CreateErrataGroup before the first call from there,
    // so testing one of them stands for both.
    if (m_btnErrataTechnical == nullptr)
        return;
    m_btnErrataTechnical->setIcon(
        ColorSwatch(ToQColor(m_crErrataTechnical), m_btnErrataTechnical->iconSize()));
    m_btnErrataEditorial->setIcon(
        ColorSwatch(ToQColor(m_crErrataEditorial), m_btnErrataEditorial->iconSize()));
}

// Splits a COLORREF, which keeps red in the lowest byte, then green, then blue: 0x00663300 gives
// red 0, green 51 and blue 102. Only the members change; the controls show the values after the
// next UpdateData(FALSE).
void CConfigDlg::SetGroupFromFormat(FontSettingId group, const FontSetting& cf) {
    CFontGroup& g = Group(group);
    g.m_nRed = static_cast<int>(cf.crTextColor & 0xFF);
    g.m_nGreen = static_cast<int>((cf.crTextColor >> 8) & 0xFF);
    g.m_nBlue = static_cast<int>((cf.crTextColor >> 16) & 0xFF);
    g.m_strFace = FaceName(cf);
    g.m_bBold = (cf.dwEffects & CFE_BOLD) ? TRUE : FALSE;
    g.m_bUnderline = (cf.dwEffects & CFE_UNDERLINE) ? TRUE : FALSE;
}

// The reverse of SetGroupFromFormat. The height cannot be edited in the dialog, so the fixed one
// is written whatever the setting held before.
FontSetting CConfigDlg::FormatFromGroup(FontSettingId group) const {
    const CFontGroup& g = Group(group);
    FontSetting cf;
    cf.dwMask = FONT_SETTING_MASK;
    cf.yHeight = FONT_SETTING_HEIGHT;
    SetFaceName(cf, g.m_strFace);
    // The channels are joined without masking: red 0, green 51 and blue 102 give 0x00663300, but a
    // red of 256 would spill into green. Each must be within 0 to 255, which the check in
    // DoDataExchange ensures before OnOK gets here.
    cf.crTextColor = static_cast<COLORREF>(g.m_nBlue) << 16 | static_cast<COLORREF>(g.m_nGreen) << 8 |
                     static_cast<COLORREF>(g.m_nRed);
    if (g.m_bBold)
        cf.dwEffects |= CFE_BOLD;
    if (g.m_bUnderline)
        cf.dwEffects |= CFE_UNDERLINE;
    return cf;
}

void CConfigDlg::KeepFaceSelectable(FontSettingId group) {
    QComboBox* list = Controls(group).face;
    const QString& face = Group(group).m_strFace;
    // An empty name adds nothing, and a face that the list already matches is not added again.
    // "DejaVu Sans Mono" matches no standard face and becomes an entry at the end.
    if (!face.isEmpty() && ComboSelectString(list, face) < 0)
        list->addItem(face);
}

// The range check comes directly after the exchange of its own field, so that a failure belongs to
// the edit just read.
void CConfigDlg::ExchangeColor(CDataExchange* pDX, int nIDC, int& value) {
    DDX_Text(pDX, nIDC, value);
    DDV_MinMaxInt(pDX, value, 0, 255);
}

// Runs in both directions: m_bSaveAndValidate is true when the controls are read into the members
// and false when the members are shown in the controls. A new setting needs its line here once and
// then works both ways.
void CConfigDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SHOW_ORIGINAL, m_bShowOriginal);
    DDX_Check(pDX, IDC_SHOW_MAXIMISED, m_bShowMaximised);
    DDX_Check(pDX, IDC_FULL_CONTENTS, m_bFullContents);

    // The numbers are checked in this order, and the first that fails is the one reported.
    CFontGroup& def = Group(FontSettingId::Default);
    CFontGroup& hf = Group(FontSettingId::HeaderFooter);
    CFontGroup& sec = Group(FontSettingId::Section);
    // With 300 typed in both red and green of the section group, red is reported, as it is
    // exchanged first there. Another 300 in the default group's blue would come before both.
    ExchangeColor(pDX, IDC_DEFAULT_BLUE, def.m_nBlue);
    ExchangeColor(pDX, IDC_DEFAULT_GREEN, def.m_nGreen);
    ExchangeColor(pDX, IDC_DEFAULT_RED, def.m_nRed);
    ExchangeColor(pDX, IDC_HF_BLUE, hf.m_nBlue);
    ExchangeColor(pDX, IDC_HF_GREEN, hf.m_nGreen);
    ExchangeColor(pDX, IDC_HF_RED, hf.m_nRed);
    ExchangeColor(pDX, IDC_SECTION_BLUE, sec.m_nBlue);
    ExchangeColor(pDX, IDC_SECTION_RED, sec.m_nRed);
    ExchangeColor(pDX, IDC_SECTION_GREEN, sec.m_nGreen);

    // Needed just when loading, and before the faces are exchanged: the list must already contain
    // a face for it to be selected. When saving, the lists hold what they need.
    if (!pDX->m_bSaveAndValidate)
        for (FontSettingId group :
             {FontSettingId::Default, FontSettingId::HeaderFooter, FontSettingId::Section})
            KeepFaceSelectable(group);
    DDX_CBString(pDX, IDC_DEFAULT_FACE, def.m_strFace);
    DDX_CBString(pDX, IDC_HF_FACE, hf.m_strFace);
    DDX_CBString(pDX, IDC_SECTION_FACE, sec.m_strFace);

    DDX_Check(pDX, IDC_DEFAULT_BOLD, def.m_bBold);
    DDX_Check(pDX, IDC_HF_BOLD, hf.m_bBold);
    DDX_Check(pDX, IDC_SECTION_BOLD, sec.m_bBold);
    DDX_Check(pDX, IDC_DEFAULT_UNDERLINE, def.m_bUnderline);
    DDX_Check(pDX, IDC_HF_UNDERLINE, hf.m_bUnderline);
    DDX_Check(pDX, IDC_SECTION_UNDERLINE, sec.m_bUnderline);
}

// Puts the defaults into the members and controls but stores nothing, so Cancel still leaves the
// settings as they were and OK is needed to keep the defaults.
void CConfigDlg::OnLoadDefault() {
    const CDefaultSet& defaults = GetDefaultSet();
    m_bShowOriginal = defaults.bShowOriginal;
    m_bShowMaximised = defaults.bMaximise;
    m_bFullContents = defaults.bFullContents;
    m_crErrataTechnical = defaults.crErrataTechnical;
    m_crErrataEditorial = defaults.crErrataEditorial;
    // The errata buttons are outside the exchange, so UpdateData below would leave them with their
    // old colours.
    UpdateErrataButtons();
    SetGroupFromFormat(FontSettingId::Default, defaults.cfDefault);
    SetGroupFromFormat(FontSettingId::Section, defaults.cfSection);
    SetGroupFromFormat(FontSettingId::HeaderFooter, defaults.cfHeaderFooter);
    UpdateData(FALSE);
}

void CConfigDlg::OnOK() {
    // If a number fails its check, the dialog stays open and nothing has been stored yet. All
    // values are read before the first Store call, so a bad entry cannot leave half of them saved.
    if (!UpdateData(TRUE))
        return;
    // Ending the dialog does not destroy it: it is a local object of ShowConfigDialog, so its
    // members can still be read by the calls that follow.
    EndDialog(QDialog::Accepted);
    StoreShowOriginal(m_bShowOriginal);
    StoreMaximise(m_bShowMaximised);
    StoreFullContents(m_bFullContents);
    StoreFontSetting(FontSettingId::Default, FormatFromGroup(FontSettingId::Default));
    StoreFontSetting(FontSettingId::HeaderFooter, FormatFromGroup(FontSettingId::HeaderFooter));
    StoreFontSetting(FontSettingId::Section, FormatFromGroup(FontSettingId::Section));
    StoreErrataColors(m_crErrataTechnical, m_crErrataEditorial);
}

// Reads the edits and not the members, which lag behind while the user types. One bad channel
// makes the whole colour invalid.
QColor CConfigDlg::ColorOfControls(FontSettingId group) const {
    const CGroupControls& c = m_controls[Index(group)];
    const int r = ChannelOf(c.red);
    const int g = ChannelOf(c.green);
    const int b = ChannelOf(c.blue);
    if (r < 0 || g < 0 || b < 0)
        return QColor();
    return QColor(r, g, b);
}

void CConfigDlg::OnChooseColor(FontSettingId group) {
    CGroupControls& c = Controls(group);
    const QColor current = ColorOfControls(group);
    // The colour dialog starts from the typed colour, or from black when the numbers do not make
    // one.
    const QColor chosen = QColorDialog::getColor(current.isValid() ? current : QColor(Qt::black), this);
    if (!chosen.isValid())
        return;
    // The choice is written into the edits as if typed, and the textChanged signals refresh the
    // preview. In between, the swatch may briefly mix old and new channels; after the last one it
    // is right.
    c.red->setText(QString::number(chosen.red()));
    c.green->setText(QString::number(chosen.green()));
    c.blue->setText(QString::number(chosen.blue()));
}

// Builds a temporary format from the controls as they are now, so the sample follows unsaved
// changes. Neither the members nor the settings are touched.
void CConfigDlg::UpdatePreview(FontSettingId group) {
    CGroupControls& c = Controls(group);
    const QColor color = ColorOfControls(group);
    c.colorButton->setIcon(ColorSwatch(color, c.colorButton->iconSize()));

    // The sample shows the line as the view will: the same resolved face, size and effects.
    FontSetting cf;
    cf.dwMask = FONT_SETTING_MASK;
    cf.yHeight = FONT_SETTING_HEIGHT;
    // With nothing selected in the list the name is passed on empty.
    SetFaceName(cf, c.face->currentIndex() >= 0 ? c.face->currentText() : QString());
    if (c.bold->isChecked())
        cf.dwEffects |= CFE_BOLD;
    if (c.underline->isChecked())
        cf.dwEffects |= CFE_UNDERLINE;
    const QTextCharFormat format = ToQTextCharFormat(cf);
    c.sample->setFont(format.font());
    // Starting from the sample's present palette keeps the page background that CreateGroup gave
    // it. The text colour goes in here because a font carries none; while the numbers are not
    // valid, the normal text colour keeps the sample legible.
    QPalette palette = c.sample->palette();
    palette.setColor(QPalette::WindowText, color.isValid() ? color : palette.color(QPalette::Text));
    c.sample->setPalette(palette);
}

// Without an application object the dialog simply has no parent. The dialog and its members vanish
// on return, so what OnOK stored is all that remains of the changes.
void ShowConfigDialog() {
    QWidget* parent = nullptr;
    if (CWinApp* app = AfxGetApp())
        parent = app->m_pMainWnd;
    CConfigDlg dlg(parent);
    dlg.DoModal();
}
