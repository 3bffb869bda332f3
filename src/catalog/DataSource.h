#pragma once

#include <functional>
#include <vector>

namespace quelmora::catalog {

class Query;

enum class DataChange {
    Opened,    // the query opened: new fields, new rows, the first row current (or none when empty)
    Moved,     // the current row changed
    Refreshed, // the rows or the current row's values were read or changed anew (refresh, insert, post,
               // cancel)
    Closed,    // the query closed; told to the links only, never to the data-change handler
};

// Tells the controls that show a query, and then its data-change handler, about every change of the query.
// Notifications run synchronously inside the query's operation, so an error raised by an observer leaves
// through that operation (the query stays open, a move stays made) and the observers after it are not told.
class DataSource {
public:
    using Observer = std::function<void(DataChange)>;

    explicit DataSource(Query& query);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    Query& query() const noexcept { return m_query; }

    // A control showing the query (a grid, a data-aware text). Links are told first, in the order added, and
    // also hear Closed so that they can empty themselves. Returns an id for removeLink().
    int addLink(Observer link);
    void removeLink(int id);
    // The data-change event: runs after the links, for every change but Closed.
    void setDataChangeHandler(Observer handler);

private:
    friend class Query;
    void deliver(DataChange change);

    struct Link {
        int id;
        Observer observer;
    };
    Query& m_query;
    std::vector<Link> m_links;
    int m_nextId = 1;
    Observer m_dataChange;
};

} // namespace quelmora::catalog
