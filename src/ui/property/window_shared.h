#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QString>

#include "link/drive_link.h"
#include "ui/property/property_session.h"
#include "ui/property/property_view.h"
#include "ui/toolkit/held_events.h"
#include "ui/toolkit/ui_context.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::property {

inline constexpr int kPropertyWindow = 3;  // this window's element of OpenToolWindows
inline const QString kAppTitle = QStringLiteral("QZ318RL");

using link::TxResult;

// What the property window's controllers share: the context, the view, the session and the
// window's own state, with the transaction and failure pieces they all use.
//
// One transaction at a time: a controller's entry point that finds the link busy (it was
// called from inside a wait of this window or another) hands its work to holdBack(), which
// runs it once the link is idle. Work that a running sequence causes itself (the write-backs
// of the load) runs directly, between the sequence's own transactions.
struct WindowShared {
    WindowShared(UiContext ctx_, PropertySession& session_, PropertyView& view_)
        : ctx(ctx_), session(session_), view(view_) {}

    UiContext ctx;
    PropertySession& session;
    PropertyView& view;

    // False while one of the window's multi-step sequences runs; the window refuses to
    // close then.
    bool CloseAllowed = true;
    // A transaction gave up: the window is disabled until it is closed.
    bool failed = false;
    bool closed = false;
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    bool busy() const { return ctx.link.isBusy(); }
    void holdBack(std::function<void()> action) { ctx.link.whenIdle(alive, std::move(action)); }
    // Whether user events still act: not once the window is disabled or closed.
    bool acting() const { return !failed && !closed; }
    // A user event's work: run now while the window acts; with the link busy, held back
    // until it is idle and run then if the window still acts. Every event is held, in the
    // order they came; given held and a kind, at most one of that kind.
    void act(std::function<void()> work);
    void act(HeldEvents& held, int kind, std::function<void()> work);

    // One register with up to attempts tries, the pre-wait and, when asked, the post-wait.
    TxResult write(std::uint16_t reg, float value, int attempts = 12, bool postWait = true) {
        return ctx.link.write(reg, value, attempts, {.postWait = postWait});
    }
    // A one-register read, 12 attempts; the value is unsigned from reply bytes 4 and 5.
    TxResult read(std::uint16_t reg, std::uint16_t& value);

    // "Please check connection and restart!" titled "Com Error!", then the window is disabled.
    void comError();
    // comError() for the sequences: CloseAllowed back to true and the idle lamp first.
    void sequenceFailed();
    void lamp(const QString& picture) { ctx.lamp.show(picture); }
    void tell(const QString& text, const QString& title);
    float& parameter(int index) {
        return ctx.state.DriveParameters.at(static_cast<std::size_t>(index));
    }
    // A box whose number lies outside 0..max takes "0" or max in its place and the window
    // says "Input should be:0~max" (the text put back is checked again and passes). False
    // when the number lies inside.
    bool putBackIntoRange(BoxId box, double number, int max);

    // A box that shows entry parameter of the set as the word shown (its slider, when it has
    // one, alike): marked "not on the drive" while the drive confirmed another word, with
    // what the drive holds, and unmarked otherwise. The box's word is kept for markAgain().
    void markBox(BoxId box, int parameter, std::optional<std::uint16_t> shown,
                 std::optional<Slider> slider = std::nullopt);
    // Every box markBox() was told of, marked again from what the drive now confirmed.
    void markAgain();

private:
    struct ShownWord {
        BoxId box;
        int parameter;
        std::optional<std::uint16_t> word;
        std::optional<Slider> slider;
    };
    void applyMark(const ShownWord& shown);
    std::map<std::pair<int, int>, ShownWord> m_shownWords;
};

}  // namespace veltrane::ui::property
