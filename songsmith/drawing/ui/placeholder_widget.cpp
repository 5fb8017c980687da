/*
 * Builds an empty pane that stands in for a page until it has contents: a sunken frame holding a
 * bold title strip at the top with stretch beneath it. PlaceholderTemplate wraps that builder in a
 * factory that makes a fresh panel for each parent it is handed.
 */
#include "songsmith/drawing/ui/placeholder_widget.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "songsmith/base/ui/prog_string.h"
#include "songsmith/base/ui/tab_page.h"

QWidget* MakePlaceholderPanel(QWidget* parent, int width, int height, const char* titleKey) {
    // A sunken frame shows where the pane lies until it has contents.
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // A null key leaves the strip blank instead of looking up a string.
    auto* strip = new QLabel(titleKey == nullptr ? QString() : ProgString(titleKey), panel);
    strip->setObjectName(QString::number(kPageStripId));
    QFont bold = strip->font();
    bold.setBold(true);
    strip->setFont(bold);
    strip->setIndent(4);
    strip->setMinimumHeight(kPageStripHeight);
    layout->addWidget(strip);
    layout->addStretch(1);
    panel->resize(width, height);
    return panel;
}

std::function<QWidget*(QWidget*)> PlaceholderTemplate(int width, int height, const char* titleKey) {
    // The lambda copies width, height and the key pointer, not the string it points at, so that
    // string must outlive the factory.
    return [=](QWidget* parent) { return MakePlaceholderPanel(parent, width, height, titleKey); };
}
