#pragma once

#include <string>

class QLabel;

namespace quelmora::catalog {
class DataSource;
enum class DataChange;
} // namespace quelmora::catalog

namespace quelmora::ui {

// Shows one field of a data source's current row in a label: the field's text, or nothing while the query is
// closed or has no current row.
class DataAwareText {
public:
    DataAwareText(QLabel& label, catalog::DataSource& dataSource, std::string fieldName);
    ~DataAwareText();
    DataAwareText(const DataAwareText&) = delete;
    DataAwareText& operator=(const DataAwareText&) = delete;

private:
    void update();

    QLabel& m_label;
    catalog::DataSource& m_dataSource;
    std::string m_fieldName;
    int m_link;
};

} // namespace quelmora::ui
