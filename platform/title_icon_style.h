// A style for the docking bars that hands out the icons of title-bar buttons from one cache per
// process. The bars' buttons and the layout of their captions ask for these icons each time a bar
// is made or laid out, and the application style draws them anew every time, which makes up much
// of what a new document window costs; everything else goes to the application style untouched.
#pragma once

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QProxyStyle>

class CTitleIconStyle : public QProxyStyle {
public:
    // The one instance shared by every bar; it follows the application style.
    static CTitleIconStyle* Shared();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    CTitleIconStyle();
    // The application style the cached icons were drawn by: a new one starts the cache again.
    mutable QPointer<QStyle> m_pDrawnBy;
    mutable QHash<int, QIcon> m_icons;
};
