// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/sheet_tabs_accessible.h"

#include "ui/detail/sheet_tabs.h"

#include <QAccessibleWidget>
#include <QKeySequence>
#include <QPointer>
#include <QToolButton>

#include <unordered_map>

namespace ui::detail {
namespace {

// "&Index" is read as "Index"; "&&" stands for one "&".
QString withoutMnemonic(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 >= text.size())
                break;
            ++i;
        }
        plain += text[i];
    }
    return plain;
}

class TabInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabInterface(SheetTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        const QString text = m_bar->tabText(m_index);
        switch (type) {
        case QAccessible::Name:
            return withoutMnemonic(text);
        case QAccessible::Accelerator: {
            const QKeySequence key = QKeySequence::mnemonic(text);
            return key.isEmpty() ? QString() : key.toString(QKeySequence::NativeText);
        }
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        const bool chosen = m_bar->currentIndex() == m_index;
        state.selected = chosen;
        state.focused = chosen && m_bar->hasFocus();
        state.invisible = !m_bar->isVisible() || !m_bar->isTabInView(m_index);
        state.offscreen = state.invisible;
        return state;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_bar->tabRect(m_index);
        return {m_bar->mapToGlobal(local.topLeft()), local.size()};
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (isValid() && name == pressAction())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SheetTabBar> m_bar;
    int m_index;
};

class StripInterface : public QAccessibleWidget {
public:
    explicit StripInterface(SheetTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~StripInterface() override
    {
        for (const auto& [index, id] : m_tabs)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count() + 2; }

    // Named after the chosen tab, as a tab bar is, unless the program gave the strip a name.
    QString text(QAccessible::Text type) const override
    {
        if (type != QAccessible::Name || !bar()->accessibleName().isEmpty())
            return QAccessibleWidget::text(type);
        return withoutMnemonic(bar()->tabText(bar()->currentIndex()));
    }

    QAccessibleInterface* child(int index) const override
    {
        const int tabs = bar()->count();
        if (index < 0 || index >= tabs + 2)
            return nullptr;
        if (index == tabs)
            return QAccessible::queryAccessibleInterface(bar()->leftArrow());
        if (index == tabs + 1)
            return QAccessible::queryAccessibleInterface(bar()->rightArrow());
        if (const auto known = m_tabs.find(index); known != m_tabs.end())
            return QAccessible::accessibleInterface(known->second);
        auto* tab = new TabInterface(bar(), index);
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(tab);
        m_tabs.emplace(index, id);
        return tab;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr)
            return -1;
        if (child->object() == bar()->leftArrow())
            return bar()->count();
        if (child->object() == bar()->rightArrow())
            return bar()->count() + 1;
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
        for (const auto& [index, known] : m_tabs) {
            if (known == id)
                return index;
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = bar()->mapFromGlobal(QPoint(x, y));
        for (QToolButton* arrow : {bar()->leftArrow(), bar()->rightArrow()}) {
            if (arrow->isVisible() && arrow->geometry().contains(local))
                return QAccessible::queryAccessibleInterface(arrow);
        }
        const int index = bar()->tabAt(local);
        return index >= 0 ? child(index) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        return bar()->hasFocus() && bar()->currentIndex() >= 0 ? child(bar()->currentIndex()) : nullptr;
    }

private:
    SheetTabBar* bar() const { return static_cast<SheetTabBar*>(widget()); }

    mutable std::unordered_map<int, QAccessible::Id> m_tabs;
};

QAccessibleInterface* sheetTabsInterface(const QString&, QObject* object)
{
    if (auto* bar = dynamic_cast<SheetTabBar*>(object))
        return new StripInterface(bar);
    return nullptr;
}

} // namespace

void installSheetTabsAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&sheetTabsInterface);
        return true;
    }();
    (void)installed;
}

} // namespace ui::detail
