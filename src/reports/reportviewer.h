#pragma once
// The report viewer: the pages of a laid-out report one below the other,
// on grey, with a zoom choice and a print command. It is the whole of the
// report window frmReport, and any other window can hold one.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "reports/reportpages.h"

class QScrollArea;

namespace pv::report {

class PageView;

class Viewer : public QWidget {
    Q_OBJECT
public:
    explicit Viewer(QWidget* parent = nullptr);

    void setDocument(Document doc);
    const Document& document() const { return doc_; }
    // The pages' scale: 100 shows them at their printed size.
    int zoom() const;
    // The pages' place and size on the screen, in the pages' own widget.
    QRect pageRect(int page) const;
    QWidget* pagesWidget() const;

    QLabel* Label1;          // "Zoom"
    QComboBox* cmbZoom;
    QPushButton* cmdPrint;

    void cmbZoom_Click();
    // Asks for a printer and prints every page on it.
    void cmdPrint_Click();

private:
    Document doc_;
    QScrollArea* scroll_;
    PageView* view_;
};

} // namespace pv::report
