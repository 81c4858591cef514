#include "qtwidgethighlighter.h"

#include "highlighterwindow.h"
#include "qguiprivateheaders.h"
#include "windowgeometrydelegate.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include <cstdio>

namespace Wexel {

namespace {

bool isGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

bool isListed(const QStringList &names, const QString &platform)
{
    return names.contains(platform, Qt::CaseInsensitive);
}

bool isWhitelistedMultiWindowPlatform(const QString &platform)
{
    static const QStringList names{QStringLiteral("android"), QStringLiteral("cocoa"), QStringLiteral("ios"),
                                   QStringLiteral("linuxfb"), QStringLiteral("qnx"),   QStringLiteral("windows"),
                                   QStringLiteral("xcb")};
    return isListed(names, platform);
}

bool isBlacklistedMultiWindowPlatform(const QString &platform)
{
    static const QStringList names{QStringLiteral("eglfs"), QStringLiteral("kms"), QStringLiteral("wayland"),
                                   QStringLiteral("minimalegl")};
    return isListed(names, platform);
}

// Decided once; a refusal leaves one line on standard error.
bool supportsMultipleWindows()
{
    static const bool supported = [] {
        const QString platform = isGuiApplication() ? QtWrapper::WindowSystemSeam::platformName() : QString();
        bool yes = false;
        if (isWhitelistedMultiWindowPlatform(platform))
            yes = true;
        else if (!isBlacklistedMultiWindowPlatform(platform))
            yes = QGuiPrivateHeaders::platformHasMultipleWindows();
        if (!yes) {
            std::fputs("INFO: Wexel object highlighter disabled due to missing Qt platform plugin capabilities\n",
                       stderr);
            std::fflush(stderr);
        }
        return yes;
    }();
    return supported;
}

// The framebuffer platform does not repaint what a closed window covered.
void refreshToplevelWindowsIfNeeded()
{
    static const bool linuxfb =
        isGuiApplication() && QGuiApplication::platformName() == QLatin1String("linuxfb");
    if (!linuxfb)
        return;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->isExposed())
            window->requestUpdate();
    }
}

} // namespace

QtWidgetHighlighter::QtWidgetHighlighter()
{
    if (!supportsMultipleWindows())
        return;
    m_top = std::make_unique<BorderWindow>(QStringLiteral("___wexel_highlighter_top"));
    m_right = std::make_unique<BorderWindow>(QStringLiteral("___wexel_highlighter_right"));
    m_bottom = std::make_unique<BorderWindow>(QStringLiteral("___wexel_highlighter_bottom"));
    m_left = std::make_unique<BorderWindow>(QStringLiteral("___wexel_highlighter_left"));
    m_toolTip = std::make_unique<ToolTipWindow>(QStringLiteral("___wexel_highlighter_tooltip"));
}

QtWidgetHighlighter::~QtWidgetHighlighter()
{
    // Windows outliving the application are left to the process's end.
    if (!QCoreApplication::instance()) {
        for (auto *border : {&m_top, &m_right, &m_bottom, &m_left})
            (void)border->release();
        (void)m_toolTip.release();
    }
}

void QtWidgetHighlighter::setGeometry(const Rect<1> &rect)
{
    if (!m_top)
        return;
    const QRect area = QGuiPrivateHeaders::fromNativePixels(QRect(rect.x, rect.y, rect.width, rect.height));
    const int left = area.left();
    const int top = area.top();
    const int right = area.right();
    const int bottom = area.bottom();
    const int width = right - left + 1;
    // A frame flatter than its two borders has no sides.
    const int side = qMax(0, bottom - top + 1 - 4);
    m_top->setGeometry(left, top, width, 2);
    m_right->setGeometry(right - 1, top + 2, 2, side);
    m_bottom->setGeometry(left, bottom - 1, width, 2);
    m_left->setGeometry(left, top + 2, 2, side);
}

void QtWidgetHighlighter::setToolTip(const QString &text)
{
    if (m_toolTip)
        m_toolTip->setText(text);
}

void QtWidgetHighlighter::updateToolTip()
{
    if (!m_toolTip)
        return;
    if (m_toolTip->text().isEmpty()) {
        m_toolTip->hide();
        return;
    }
    switch (toolTipMode()) {
    case ToolTipAtCursor:
        m_toolTip->setPosition(QCursor::pos() + QPoint(0, 5));
        m_toolTip->show();
        break;
    case ToolTipBelowFrame: {
        const QRect below = m_bottom->geometry();
        m_toolTip->setPosition(below.left(), below.bottom() + 8);
        m_toolTip->show();
        break;
    }
    case NoToolTip:
        m_toolTip->hide();
        break;
    }
}

bool QtWidgetHighlighter::isVisible() const
{
    return m_top && m_top->isExposed();
}

void QtWidgetHighlighter::show()
{
    if (!m_top)
        return;
    m_top->show();
    m_right->show();
    m_bottom->show();
    m_left->show();
    updateToolTip();
    refreshToplevelWindowsIfNeeded();
}

void QtWidgetHighlighter::hide()
{
    if (!m_top)
        return;
    m_top->hide();
    m_right->hide();
    m_bottom->hide();
    m_left->hide();
    m_toolTip->hide();
    refreshToplevelWindowsIfNeeded();
}

} // namespace Wexel
