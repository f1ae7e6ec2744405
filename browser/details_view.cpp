// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/details_view.h"

#include "browser/details_changes.h"
#include "browser/details_source.h"
#include "browser/details_system.h"
#include "browser/device_fields.h"
#include "browser/device_page.h"
#include "browser/dump_line.h"
#include "browser/format_text.h"
#include "decode/decode_function.h"
#include "ui/property_sheet.h"
#include "ui/resources.h"
#include "ui/screen_room.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace browser {
namespace {

// The index of the node in the view's list, kept with its line: a path of child positions.
constexpr int kNodeRole = Qt::UserRole + 1;

QString Text(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Moving through the tree never scrolls it sideways: the lines are longer than the view, and a
// line scrolled to its start would hide where it stands in the tree. The scroll bar still does.
class DetailsTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

    void scrollTo(const QModelIndex& index, ScrollHint hint) override
    {
        const int sideways = horizontalScrollBar()->value();
        QTreeWidget::scrollTo(index, hint);
        horizontalScrollBar()->setValue(sideways);
    }
};

// The view's size on first opening: room for the longest register lines of an Express function.
constexpr int kInitialWidth = 760;
constexpr int kInitialHeight = 560;

} // namespace

DetailsView::DetailsView(QWidget* sheetWindow, std::uint32_t busNumber, std::uint32_t slotNumber, std::string title,
                         std::vector<DetailsNode> nodes, bool withChanges)
    : QDialog(sheetWindow, Qt::Window), m_busNumber(busNumber), m_slotNumber(slotNumber), m_title(std::move(title)),
      m_nodes(std::move(nodes)), m_withChanges(withChanges), m_tree(new DetailsTree(this)),
      m_copyAll(new QPushButton(tr("Copy &all"), this)), m_close(new QPushButton(tr("&Close"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(Text(m_title));
    setAccessibleName(Text(m_title));

    m_tree->setObjectName(kTreeName);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    m_tree->setAccessibleName(Text(m_title));
    addItems(nullptr, m_nodes);
    if (QTreeWidgetItem* first = m_tree->topLevelItem(0)) {
        first->setExpanded(true);
        m_tree->setCurrentItem(first);
    }

    m_copyAll->setObjectName(kCopyAllName);
    m_close->setObjectName(kCloseName);
    // Enter in the tree is no button's: only a click or the mnemonic copies or closes.
    m_copyAll->setAutoDefault(false);
    m_close->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_copyAll);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);

    connect(m_copyAll, &QPushButton::clicked, this, &DetailsView::copyAll);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &DetailsView::showContextMenu);
    // The tree's own Ctrl+C would copy one line's text; the keys are taken before it sees them.
    m_tree->installEventFilter(this);

    // On a screen smaller than that, as large as the screen allows; the tree scrolls.
    const ui::ScreenRoom room = ui::ScreenRoomFor(*this);
    const ui::ScreenFit fit = ui::FitToScreen(ui::Extent{kInitialWidth, kInitialHeight}, room.frame, room.available);
    resize(fit.opening.width, fit.opening.height);
    m_tree->setFocus();
}

void DetailsView::setChanges(std::optional<DetailsNode> changes)
{
    if (m_withChanges)
        m_nodes.erase(m_nodes.begin());
    m_withChanges = changes.has_value();
    if (changes)
        m_nodes.insert(m_nodes.begin(), std::move(*changes));
    m_tree->clear();
    addItems(nullptr, m_nodes);
    if (QTreeWidgetItem* first = m_tree->topLevelItem(0)) {
        first->setExpanded(true);
        m_tree->setCurrentItem(first);
    }
}

bool DetailsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_tree || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy)) {
        copySelected();
        return true;
    }
    // Shift+F10 opens the context menu at the current line, as the Menu key does.
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
        const QRect current = m_tree->visualItemRect(m_tree->currentItem());
        showContextMenu(current.isValid() ? current.center() : QPoint(0, 0));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void DetailsView::addItems(QTreeWidgetItem* parent, const std::vector<DetailsNode>& nodes)
{
    for (const DetailsNode& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, Text(node.text));
        item->setData(0, Qt::AccessibleTextRole, Text(node.accessibleName));
        item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
        addItems(item, node.children);
    }
}

std::string DetailsView::selectedText() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (item == nullptr)
        return {};
    // The nodes live as long as the view, in a list that never changes after it is built.
    const auto* node = reinterpret_cast<const DetailsNode*>(item->data(0, kNodeRole).value<quintptr>());
    return node != nullptr ? CopyText(*node) : std::string();
}

std::string DetailsView::allText() const
{
    return CopyAllText(m_title, m_nodes);
}

void DetailsView::copySelected()
{
    const std::string text = selectedText();
    if (!text.empty())
        QGuiApplication::clipboard()->setText(Text(text));
}

void DetailsView::copyAll()
{
    QGuiApplication::clipboard()->setText(Text(allText()));
}

void DetailsView::showContextMenu(const QPoint& where)
{
    // Deleted when the view goes, should it go while the menu is open.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(tr("&Copy"), this, &DetailsView::copySelected);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(m_tree->currentItem() != nullptr);
    menu->addAction(tr("Copy &all"), this, &DetailsView::copyAll);
    menu->popup(m_tree->viewport()->mapToGlobal(where));
}

std::vector<DetailsView*> OpenDetailsViews(const QWidget* sheetWindow)
{
    std::vector<DetailsView*> views;
    if (sheetWindow == nullptr)
        return views;
    // The view has no meta-object of its own, so Qt's lookup by class would take every dialog
    // of the window (a file dialog, a message box) for one: the C++ type decides.
    for (QDialog* dialog : sheetWindow->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto* view = dynamic_cast<DetailsView*>(dialog))
            views.push_back(view);
    }
    return views;
}

DetailsView* OpenDetails(const PCIData& page)
{
    ui::PropertySheet* sheet = page.GetSheet();
    QWidget* sheetWindow = sheet != nullptr ? sheet->widget() : nullptr;
    if (sheetWindow == nullptr)
        return nullptr;
    const cfgsnap::ScanRecord& record = page.m_record;
    for (DetailsView* view : OpenDetailsViews(sheetWindow)) {
        if (view->isOf(record.busNumber, record.slotNumber)) {
            view->raise();
            view->activateWindow();
            return view;
        }
    }
    const std::vector<std::uint8_t> bytes = FetchConfigSpace(record, page.m_recordBytes);
    const decode::DecodedFunction decoded = decode::DecodeFunction(bytes.data(), bytes.size());
    std::string title = FormatText("Details of %u:%u:%u", record.busNumber, cfgsnap::DeviceNumber(record.slotNumber),
                                   cfgsnap::FunctionNumber(record.slotNumber));
    for (const NameField& name : {VendorField(record), ChipField(record)}) {
        if (name.shown && name.text && !name.text->empty())
            title += " " + *name.text;
    }
    std::vector<DetailsNode> nodes = BuildDetails(decoded, bytes, ui::LoadString(kStringNotRead).value_or("not read"));
    // What the system knows of the function comes after what its registers say, before the bytes.
    const std::optional<cfgsnap::FunctionFacts> facts = FetchFunctionFacts(record);
    nodes.insert(nodes.empty() ? nodes.end() : nodes.end() - 1, SystemNode(facts ? &*facts : nullptr));
    // While the bus is compared with a saved one, what changed comes first.
    std::optional<DetailsNode> changes = ChangesOfPage(*sheet, page);
    const bool withChanges = changes.has_value();
    if (changes)
        nodes.insert(nodes.begin(), std::move(*changes));
    auto* view =
        new DetailsView(sheetWindow, record.busNumber, record.slotNumber, title, std::move(nodes), withChanges);
    // The sheet's end closes its views, even should its window stay.
    if (auto* dialog = qobject_cast<QDialog*>(sheetWindow))
        QObject::connect(dialog, &QDialog::finished, view, &QWidget::close);
    view->show();
    view->raise();
    view->activateWindow();
    return view;
}

} // namespace browser
