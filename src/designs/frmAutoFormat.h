#pragma once
// Copy to Server: a design of an older database stored in the template
// catalogue under a printer series and a template name, as a new template
// or over the template of that name.
//
// The upgrade window opens it with openCopyToServer, handing over how to
// open its older database; the window opens that source when it loads.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>

#include "designs/designcopy.h"
#include "platform/window.h"

class frmAutoFormat : public pv::Window {
    Q_OBJECT
public:
    frmAutoFormat();
    ~frmAutoFormat() override;

    // Opens the older database; nothing when it cannot be opened (the
    // opener has told the user why).
    using SourceOpener = std::function<std::unique_ptr<pv::designs::DesignSource>()>;
    // The opener the next loaded window takes.
    static void setSourceOpener(SourceOpener opener);

    void Form_Load() override;

    void addList();
    void addBank();
    void addCheque();
    void Command1_Click();
    void Command2_Click();
    // The key of the series chosen in lstP; 0 when no series has that name,
    // or when the read failed, which alone sets *error.
    qint64 printAuto(QString* error = nullptr) const;

    QLabel* Label1;
    QComboBox* cmbBank;
    QLabel* Label2;
    QComboBox* lstP;
    QLabel* Label3;
    QComboBox* cmbPBank;
    QPushButton* Command1;
    QPushButton* Command2;

private:
    std::unique_ptr<pv::designs::DesignSource> source_;
};

namespace pv::designs {

// Opens "Copy to Server" modeless for an "Admin" user who types the site's
// access code when one is set (see mayWriteCatalogue); the window reads the
// older designs through `opener`. False when the window was not opened.
bool openCopyToServer(frmAutoFormat::SourceOpener opener, QWidget* owner = nullptr);

} // namespace pv::designs
