/*
 * Keeps its own address in the query's list from construction to destruction, so the query must
 * outlive it; deliver() then calls the links and the handler on the caller's stack.
 */
#include "catalog/DataSource.h"

#include "catalog/Query.h"

#include <algorithm>

namespace quelmora::catalog {

DataSource::DataSource(Query& query)
    : m_query(query) {
    m_query.m_dataSources.push_back(this);
}

DataSource::~DataSource() {
    std::erase(m_query.m_dataSources, this);
}

int DataSource::addLink(Observer link) {
    m_links.push_back({m_nextId, std::move(link)});
    // Ids count up from 1 and are not reused, so an id already removed matches nothing.
    return m_nextId++;
}

void DataSource::removeLink(int id) {
    std::erase_if(m_links, [id](const Link& link) { return link.id == id; });
}

void DataSource::setDataChangeHandler(Observer handler) {
    m_dataChange = std::move(handler);
}

void DataSource::deliver(DataChange change) {
    // Indexing, not iterators: an observer may add a link while it is being told.
    for (std::size_t i = 0; i < m_links.size(); ++i)
        m_links[i].observer(change);
    if (change != DataChange::Closed && m_dataChange)
        m_dataChange(change);
}

} // namespace quelmora::catalog
