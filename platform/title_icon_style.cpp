#include "title_icon_style.h"

#include <QApplication>
#include <QStyleFactory>

CTitleIconStyle::CTitleIconStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
    // The proxy owns its base; the application keeps its own style object.
    setParent(qApp);
}

CTitleIconStyle* CTitleIconStyle::Shared() {
    static QPointer<CTitleIconStyle> shared;
    if (shared.isNull() || shared->baseStyle()->name() != QApplication::style()->name())
        shared = new CTitleIconStyle;
    return shared.data();
}

QIcon CTitleIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                    const QWidget* widget) const {
    // Only the title-bar buttons' icons, which depend on nothing but the style, are kept.
    switch (standardIcon) {
    case SP_TitleBarCloseButton:
    case SP_TitleBarNormalButton:
    case SP_TitleBarMaxButton:
    case SP_TitleBarMinButton:
        break;
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
    if (m_pDrawnBy != QApplication::style()) {
        m_icons.clear();
        m_pDrawnBy = QApplication::style();
    }
    auto it = m_icons.constFind(standardIcon);
    if (it == m_icons.constEnd())
        it = m_icons.insert(standardIcon, QProxyStyle::standardIcon(standardIcon, option, widget));
    return *it;
}
