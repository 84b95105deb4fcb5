#include "platform/qt/file_dialog_view.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include "platform/user/file_filter.h"

namespace qtbackend {
namespace {

// Qt's own name filter takes "*.fl*" across the whole name, so it also shows "a.fli.frames";
// this narrows what it shows to the files the filter's patterns take.
class FilterProxy : public QSortFilterProxyModel {
public:
    FilterProxy(QObject* parent, QStringList labels, std::vector<std::string> patterns)
        : QSortFilterProxyModel(parent), labels_(std::move(labels)), patterns_(std::move(patterns)) {}

    void Select(const QString& label) {
        qsizetype at = labels_.indexOf(label);
        current_ = at >= 0 ? patterns_[static_cast<std::size_t>(at)] : std::string("*");
        invalidateFilter();
    }

    // The file system model sorts as a file dialog should (folders first, letters whatever their
    // case); the proxy keeps its order instead of sorting again by its own rules.
    void sort(int column, Qt::SortOrder order) override {
        if (sourceModel() != nullptr) sourceModel()->sort(column, order);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files == nullptr) return true;
        QModelIndex index = files->index(row, 0, parent);
        if (files->isDir(index)) return true;
        return platform::FileFilterMatches(current_, QFile::encodeName(files->fileName(index)).toStdString());
    }

private:
    QStringList labels_;
    std::vector<std::string> patterns_;
    std::string current_ = "*";
};

// The description as the program wrote it. Qt reads the patterns from the label's last
// parentheses, so a description that does not end in them gets them added.
QString Label(const std::string& description, const std::string& patterns) {
    QString text = QString::fromStdString(description).trimmed();
    QString list = QString::fromStdString(patterns).replace(';', ' ').simplified();
    QRegularExpressionMatch shown = QRegularExpression("\\(([^()]*)\\)$").match(text);
    if (shown.hasMatch() && shown.captured(1).simplified() == list) return text;
    text.remove(QRegularExpression("\\s*\\([^()]*\\)$"));
    return text + " (" + list + ")";
}

}  // namespace

void ApplyFilters(QFileDialog* dialog, const std::vector<std::pair<std::string, std::string>>& filters, int index) {
    if (filters.empty()) return;
    QStringList labels;
    std::vector<std::string> patterns;
    for (const auto& [description, list] : filters) {
        labels << Label(description, list);
        patterns.push_back(list);
    }
    // Qt's own filter sees letters as they are; ours takes them whatever their case.
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    auto* proxy = new FilterProxy(dialog, labels, patterns);
    dialog->setProxyModel(proxy);
    dialog->setNameFilters(labels);
    QString chosen = labels.value(index, labels.front());
    dialog->selectNameFilter(chosen);
    proxy->Select(chosen);
    QObject::connect(dialog, &QFileDialog::filterSelected, proxy, &FilterProxy::Select);
}

void SizeToRead(QFileDialog* dialog) {
    QSize wanted(860, 540);
    if (QScreen* screen = dialog->screen()) wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog->resize(wanted);
    // The name takes what the other columns leave; they keep the width of what they show.
    if (auto* details = dialog->findChild<QTreeView*>("treeView")) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

void ClosePopups() {
    // Each hide takes one off Qt's list of open pop-ups; the bound guards against one that stays.
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr) return;
        popup->hide();
    }
}

}  // namespace qtbackend
