#pragma once
// The base of the system's windows: one default instance per window class,
// created on first reference (its load handler runs then), shown modeless or
// modal, unloaded and recreated. Controls are members whose object names are
// the control names, so that language files and themes find them by name.
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <typeindex>
#include <unordered_map>

class QAction;

namespace pv {

// Positions and sizes are kept in twips: 15 twips are one pixel at 96 dpi.
constexpr int twipsPerPixel = 15;
inline int twipsToPx(double twips) { return int(twips / twipsPerPixel + (twips >= 0 ? 0.5 : -0.5)); }
inline int pxToTwips(int px) { return px * twipsPerPixel; }
inline QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

// A label's text keeps the side of its box it is aligned to when the text
// runs right to left (a right-to-left text would otherwise turn "left" into
// "leading"); other controls are left alone.
void keepTextSide(QWidget* control);

// Names a control (the key its language-file caption and theme colour are
// found by) and places it in twips within its parent. A label's text stays
// on the side of its box it was placed on, whatever the text's direction.
template <class W>
W* place(W* w, const char* name, int left, int top, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(twipsRect(left, top, width, height));
    keepTextSide(w);
    return w;
}

// Moves a window to the middle of the screen it is on.
void centreOnScreen(QWidget* window);

// Control arrays: the elements share the array's object name and carry
// their element number.
void setControlIndex(QObject* control, int index);
int controlIndex(const QObject* control);   // -1 for a control outside any array

// The caption of a control that has one (labels, buttons, frames, menus,
// menu entries, the window itself). False when the control has no caption.
bool setCaption(QObject* control, const QString& text);
QString captionOf(const QObject* control);

// Fills a control's background (and a button's face) with one colour.
void setBackgroundColor(QWidget* w, const QColor& c);

class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(const QString& name, QWidget* parent = nullptr);
    ~Window() override;

    QString name() const { return objectName(); }

    // A control of this window by name (and element number for arrays);
    // names compare without regard to case unless asked otherwise.
    QObject* control(const QString& name, int index = -1, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;
    // Every named control of this window (widgets and menu entries).
    QList<QObject*> controls() const;

    void showModeless(QWidget* owner = nullptr);
    // Blocks until the window hides (tests install a driver instead).
    void showModal(QWidget* owner = nullptr);
    bool isModalShowing() const { return modalShowing_; }

    // Called once after construction when the window is first referenced.
    virtual void Form_Load() {}
    // Called each time the window becomes the active window.
    virtual void Form_Activate() {}
    // Called before unloading; set cancel to keep the window.
    virtual void Form_Unload(bool& cancel) { (void)cancel; }

    // Tests drive modal windows through this instead of a nested event loop.
    using ModalDriver = std::function<void(Window&)>;
    static void setModalDriver(ModalDriver d);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool modalShowing_ = false;
    bool unloading_ = false;
    friend class Forms;
};

// The registry of default window instances.
class Forms {
public:
    template <class T>
    static T& get()
    {
        auto& slot = instances()[std::type_index(typeid(T))];
        if (!slot) {
            T* w = new T();
            slot = w;
            w->Form_Load();
        }
        return static_cast<T&>(*slot);
    }
    template <class T>
    static bool isLoaded()
    {
        auto it = instances().find(std::type_index(typeid(T)));
        return it != instances().end() && it->second;
    }
    template <class T>
    static bool unload()
    {
        auto it = instances().find(std::type_index(typeid(T)));
        if (it == instances().end() || !it->second)
            return true;
        return unloadWindow(it->second);
    }
    // Runs the window's unload handler, then destroys it. False when the
    // handler cancelled.
    static bool unloadWindow(Window* w);
    // Destroys every default instance (tests, and the end of the program).
    static void unloadAll();
    // Drops a window from the registry so the next reference makes a new one.
    static void forget(Window* w);

private:
    static std::unordered_map<std::type_index, QPointer<Window>>& instances();
};

template <class T>
T& form() { return Forms::get<T>(); }

} // namespace pv
