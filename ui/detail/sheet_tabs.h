#pragma once

// The tab widget of a property sheet. Qt lays out all tabs again for every tab added, asking each
// for its size, so a sheet with a thousand pages would spend most of its opening measuring the
// same texts over and over; this tab bar remembers each tab's size for as long as the tab's
// text, and the bar's font and style, stay what they were when it was measured.

#include <QString>
#include <QTabBar>
#include <QTabWidget>

#include <vector>

namespace ui::detail {

class SheetTabBar : public QTabBar {
public:
    SheetTabBar() = default;

protected:
    [[nodiscard]] QSize tabSizeHint(int index) const override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    // A new font or style makes every remembered size stale.
    void changeEvent(QEvent* event) override;

private:
    struct Measured {
        QString text;
        QSize size;
    };
    mutable std::vector<Measured> m_sizes;
};

class SheetTabs : public QTabWidget {
public:
    explicit SheetTabs(QWidget* parent);
};

} // namespace ui::detail
