/*
 * Keeps a label in step with one field by reading it again at each change the data source reports,
 * whatever its kind.
 */
#include "ui/DataAwareText.h"

#include "catalog/DataSource.h"
#include "catalog/Query.h"

#include <QLabel>

namespace quelmora::ui {

DataAwareText::DataAwareText(QLabel& label, catalog::DataSource& dataSource, std::string fieldName)
    : m_label(label)
    , m_dataSource(dataSource)
    , m_fieldName(std::move(fieldName))
    , m_link(dataSource.addLink([this](catalog::DataChange) { update(); })) {
    // Fills the label without waiting for a change.
    update();
}

DataAwareText::~DataAwareText() {
    // The link's callback captures this, so it must not outlive the object.
    m_dataSource.removeLink(m_link);
}

void DataAwareText::update() {
    catalog::Query& query = m_dataSource.query();
    if (!query.hasCurrentRow()) {
        m_label.clear();
        return;
    }
    const std::string_view text = query.fieldByName(m_fieldName).textView();
    m_label.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace quelmora::ui
