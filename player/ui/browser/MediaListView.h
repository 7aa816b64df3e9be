// The media browser's one list: the columns of GlobalObj's column layout, its sort column and
// direction recorded in GlobalObj, filled with MediaListItems from a list of paths in the way the
// list mode and library view ask for, and the keys the browser handles passed on to it. The
// browser parks a mode's items in a ListItemCache when it leaves that mode. Qt thread only.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <memory>
#include <vector>

class GlobalObj;
class MediaListItem;

// Items taken out of a list with the item that was current; the cache owns them until they go
// back into a list.
struct ListItemCache {
    std::vector<std::unique_ptr<QTreeWidgetItem>> items;
    QTreeWidgetItem* current = nullptr;
    void clear()
    {
        current = nullptr;
        items.clear();
    }
    bool isEmpty() const { return items.empty(); }
};

class MediaListView : public QTreeWidget {
    Q_OBJECT
public:
    // The owner's settings, library and view state give the columns, the sort and the fill; null
    // (a list without a player) shows the columns in their own order and fills plain rows.
    explicit MediaListView(GlobalObj* global, QWidget* parent = nullptr, const char* name = "medialist");
    ~MediaListView() override;

    // One list column per used position of the column layout, in position order.
    void setColumns();
    void setSortIndicator(bool on);
    bool isSortIndicatorShown() const;
    void setListColor(const QColor& color);

    // Appends to `out` every library tune whose artist, album or genre (by the library view)
    // equals `value` (empty values read as the unknown text) and that passes the library limit
    // when it is enabled.
    void collectCategoryTunes(const QString& value, QStringList& out) const;

    // Builds the whole list from `paths` (see the source for the kinds of fill) and selects the
    // item of `focusPath`, else the first. `entries` maps a path to its library entry text.
    void fill(const QStringList& paths, const QString& focusPath, bool storageRoots,
        const QMap<QString, QString>* entries);

    // Makes the item (else the current one, else the first) current and selected and scrolls to
    // it once the list is laid out.
    void selectItem(QTreeWidgetItem* item);

    void takeAllItems(ListItemCache& cache);
    void restoreItems(ListItemCache& cache);

    MediaListItem* mediaItem(int row) const;

public slots:
    void slotChangeSortColumn(int section);
    void slotEnsureVisible();
    void slotColumnWidthUpdate();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // True when the key goes on to the browser (the event is then ignored).
    bool isBrowserKey(QKeyEvent* event, bool pressed) const;

    GlobalObj* const global_;
};
