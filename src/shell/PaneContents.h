#pragma once
// Everything the pane's window contents hold, created once and alive as long as
// the pane: the page views in their tabs, the dialogs, the controllers and the
// one adapter access object they all share. Pages are listed in the
// constructor, dialogs and controllers in completeLoading(), in PaneContents.cpp.
#include "adapter/QW7100Access.h"
#include "joining/TaskQueue.h"
#include "platform/toolkit/Nib.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QMainWindow;
class QTabWidget;
class QWidget;

// How much the constructor makes. A window about to appear needs only the page
// it opens on for its first frame; the other pages, the dialogs and the
// controllers can follow once that frame is on screen.
enum class ContentsLoading { Whole, ShownPageFirst };

class PaneContents final {
public:
    PaneContents(QMainWindow& window, QTabWidget& tabView, ContentsLoading loading = ContentsLoading::Whole);
    ~PaneContents();
    PaneContents(const PaneContents&) = delete;
    PaneContents& operator=(const PaneContents&) = delete;

    // Makes whatever the constructor left out and connects every outlet; once.
    void completeLoading();
    bool loaded() const { return loaded_; }

    // Completes the loading, then runs each controller's awakeFromNib once, in
    // the order of registration.
    void awakeFromNib();

    QW7100Access& adapter() { return adapter_; }
    const toolkit::Nib& nib() const { return nib_; }

    // A registered controller, page view or widget by name.
    template <class T> T* find(const char* name) const { return nib_.outlet<T>(name); }

private:
    using ViewFactory = QWidget* (*)(QWidget* parent);
    using DialogFactory = QDialog* (*)(QWidget* parent);

    struct Controller {
        std::unique_ptr<QObject> object;
        std::function<void()> connectOutlets;
        std::function<void()> awakeFromNib;
    };

    struct Page {
        const char* tabName;
        ViewFactory createView;
        bool made = false;
    };

    void addPage(Page& page);
    void addDialog(DialogFactory createWindow);

    // A controller of type T, named `name` for the outlets of the others. T is
    // made with no parent and offers connectOutlets(nib, adapter) and awakeFromNib().
    template <class T> T& addController(const char* name) {
        auto object = std::make_unique<T>();
        T& controller = *object;
        nib_.addObject(QString::fromLatin1(name), &controller);
        controllers_.push_back({std::move(object),
                                [this, &controller] { controller.connectOutlets(nib_, adapter_); },
                                [&controller] { controller.awakeFromNib(); }});
        return controller;
    }

    QMainWindow& window_;
    QTabWidget& tabView_;
    std::vector<Page> pages_;
    QW7100Access adapter_;
    // Made with the contents, so the queue's storage starts anew whenever the
    // pane loads; the pages use only its class-wide operations.
    TaskQueue taskQueue_;
    toolkit::Nib nib_;
    std::vector<Controller> controllers_;
    bool loaded_ = false;
    bool awake_ = false;
};
