#pragma once
// The launcher bar: the program's frame window after login. Ten picture
// tiles open the main functions (most by running a command of the cheque
// window), a panel on the right shows a picture, and an optional web panel
// shows the page whose address lies in search.dat beside the program.
// Closing it asks the exit question and, on Yes, ends the program.
//
// Layouts (Settings\bar): "Vertical", the design places, shown maximized;
// anything else, a strip across the top of the screen with the tiles in one
// row. The strip has no room below the tiles, so it shows neither the
// caption labels (the tiles' tooltips carry their captions) nor the right
// panel, which would lie over the row of tiles.
//
// The tiles' pictures (data/Pictures/Launcher, a normal and a highlighted
// one each) are drawn by scripts/draw-launcher-pictures.sh.
#include <QLabel>
#include <QVector>
#include <array>

#include "platform/window.h"
#include "shell/launcherlayout.h"

class QWebEngineView;

class frmMdi : public pv::Window {
    Q_OBJECT
public:
    frmMdi();
    ~frmMdi() override;

    // ---- Controls
    // The tiles, their highlighted pictures (Image11 ...) and normal pictures
    // (Image111 ...); the picture holders are never shown.
    QLabel* Image1 = nullptr;   // "Select Cheque"
    QLabel* Image0 = nullptr;   // "Batch Printing"
    QLabel* Image2 = nullptr;   // "Settings"
    QLabel* Image9 = nullptr;   // "Design Cheque"
    QLabel* Image6 = nullptr;   // "Account List"
    QLabel* Image3 = nullptr;   // "Party Name"
    QLabel* Image8 = nullptr;   // "Date Settings"
    QLabel* Image4 = nullptr;   // "Reports"
    QLabel* Image7 = nullptr;   // "Manage User"
    QLabel* Image5 = nullptr;   // "Exit"
    QVector<QLabel*> Label1;    // the caption under each tile, elements 0 to 9
    QLabel* Label2 = nullptr;   // tag line
    QLabel* Image10 = nullptr;  // title picture
    QLabel* Label3 = nullptr;   // invisible; its width enters the layout arithmetic
    QWidget* Picture2 = nullptr;   // the right panel
    QLabel* Image12 = nullptr;     // the panel's picture
    QWebEngineView* ads = nullptr; // the web panel
    QLabel* lblExit = nullptr;     // the exit question, from the language file

    // The tile, highlighted picture, normal picture and caption label of a
    // tile in design order.
    QLabel* tile(pv::launcher::Tile t) const { return tiles_[t].image; }
    QLabel* highlighted(pv::launcher::Tile t) const { return tiles_[t].highlighted; }
    QLabel* normal(pv::launcher::Tile t) const { return tiles_[t].normal; }
    QLabel* caption(pv::launcher::Tile t) const { return Label1[tiles_[t].captionIndex]; }

    // Shows the launcher maximized, or as the strip in the horizontal layout.
    void Show();

    // ---- Window
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;
    void Form_Resize();
    void Picture2_Resize();

    // The address in search.dat; empty when the file is missing or unreadable.
    QString ReadfileGoogle();
    // The horizontal layout.
    void reOrder();
    // The design places (the vertical layout), when the strip was applied before.
    void designLayout();
    bool isHorizontal() const { return horizontal_; }

    // ---- Tiles
    // "Batch Printing": the finance interface's window of the user's type.
    void Image0_Click();
    void Image1_Click();
    void Image2_Click();
    void Image9_Click();
    void Image6_Click();
    void Image3_Click();
    void Image8_Click();
    void Image4_Click();
    void Image7_Click();
    void Image5_Click();

    // ---- Hover
    void Tile_MouseMove(pv::launcher::Tile t);
    void Label1_MouseMove(int index);
    void Form_MouseMove();

    // The web panel's page failed to load.
    void ads_NavigateError();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    struct TileControls {
        QLabel* image = nullptr;
        QLabel* highlighted = nullptr;
        QLabel* normal = nullptr;
        int captionIndex = 0;
    };
    void buildControls();
    void connectHandlers();
    void placeTitle(double launcherWidth);
    void clickTile(pv::launcher::Tile t);
    QSize screenTwips() const;

    std::array<TileControls, pv::launcher::tileCount> tiles_;
    bool horizontal_ = false;
};
