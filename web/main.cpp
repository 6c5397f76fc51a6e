// The game in a web page: the rules of game/ behind the page's window (page.js draws and listens).
#include "Game.h"
#include "Levels.h"

#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>

// What the page does for the rules (page.js). Texts are lent as UTF-8 bytes and a length.
// clang-format off
EM_JS(void, pageShowCount, (int which, const char* text, size_t length), {
    page.showCount(which, page.text(text, length));
});
EM_JS(void, pageSetTicking, (int ticking), { page.setTicking(ticking !== 0); });
EM_JS(void, pageShowMessage, (const char* text, size_t textLength, const char* caption, size_t captionLength), {
    page.showMessage(page.text(text, textLength), page.text(caption, captionLength));
});
EM_JS(double, pageMillisecondsOfDay, (), { return page.millisecondsOfDay(); });
EM_JS(void, pageSetClientSize, (int width, int height), { page.setClientSize(width, height); });
EM_JS(void, pagePlaceCountRow, (int top), { page.placeCountRow(top); });
EM_JS(void, pageSetBoardSize, (int width, int height), { page.setBoardSize(width, height); });
EM_JS(void, pageShowPicture, (const void* pixels, int pictureWidth, int pictureHeight, int left, int top, int right, int bottom), {
    page.showPicture(pixels, pictureWidth, pictureHeight, left, top, right, bottom);
});
EM_JS(void, pageShowError, (const char* text, size_t length), { page.showError(page.text(text, length)); });
EM_JS(void, pageReady, (), { page.ready(); });
// clang-format on

namespace {

// The main window as the page shows it. Its outer size is the area under the menu bar plus the
// same frame allowance as on the desktop, so that every level shows exactly its square board.
class PageWindow final : public klikolov::GameWindow {
public:
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 44;

    PageWindow() {
        klikolov::Board& board = game_.board();
        board.onChange = [this](const klikolov::Rect& r) { addChange(r); };
        board.onResize = [this] {
            klikolov::Board& b = game_.board();
            pageSetBoardSize(b.width(), b.height());
            addChange(b.rect());  // a resized canvas is blank
        };
        pageSetClientSize(clientWidth_, clientHeight_);
        pageSetBoardSize(board.width(), board.height());
    }

    klikolov::Game& game() { return game_; }

    void showCaught(std::string_view text) override { pageShowCount(0, text.data(), text.size()); }
    void showWrongClicks(std::string_view text) override { pageShowCount(1, text.data(), text.size()); }
    void setTicking(bool ticking) override {
        if (ticking == ticking_) return;  // a running timer keeps its period
        ticking_ = ticking;
        pageSetTicking(ticking ? 1 : 0);
    }
    // The page cannot wait for an answer: the box is shown modal over the page and this returns
    // at once. Nothing the rules do after it depends on the answer.
    void showMessage(std::string_view text, std::string_view caption) override {
        // The lines are joined by a line feed and a carriage return; the page breaks at the line feed.
        std::string lines(text);
        lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
        pageShowMessage(lines.data(), lines.size(), caption.data(), caption.size());
    }
    std::uint32_t millisecondsOfDay() override { return static_cast<std::uint32_t>(pageMillisecondsOfDay()); }
    int outerWidth() const override { return clientWidth_ + kFrameWidth; }
    int outerHeight() const override { return clientHeight_ + kFrameHeight; }
    void setOuterWidth(int width) override {
        clientWidth_ = width - kFrameWidth;
        pageSetClientSize(clientWidth_, clientHeight_);
    }
    void setOuterHeight(int height) override {
        clientHeight_ = height - kFrameHeight;
        pageSetClientSize(clientWidth_, clientHeight_);
    }
    void placeCountRow(int top) override { pagePlaceCountRow(top); }

    // Shows what changed on the board since the last call, in one piece. Nothing in it can fail.
    void showChanges() noexcept {
        const klikolov::Bitmap* picture = game_.board().picture();
        if (changed_.isEmpty() || !picture) return;
        const klikolov::Rect r = changed_;
        changed_ = {};
        pageShowPicture(picture->data(), picture->width(), picture->height(), r.left, r.top, r.right, r.bottom);
    }

private:
    void addChange(const klikolov::Rect& r) {
        const klikolov::Rect board = game_.board().rect();
        const klikolov::Rect clipped{std::max(r.left, board.left), std::max(r.top, board.top),
                                     std::min(r.right, board.right), std::min(r.bottom, board.bottom)};
        if (clipped.isEmpty()) return;
        if (changed_.isEmpty()) {
            changed_ = clipped;
        } else {
            changed_ = {std::min(changed_.left, clipped.left), std::min(changed_.top, clipped.top),
                        std::max(changed_.right, clipped.right), std::max(changed_.bottom, clipped.bottom)};
        }
    }

    bool ticking_ = false;
    int clientWidth_ = 300;  // the main window's designed client area
    int clientHeight_ = 328;
    klikolov::Rect changed_;
    klikolov::Game game_{*this};
};

PageWindow* window = nullptr;

// Where the page hands control to the game, errors stop: they are shown in the error box and the
// game goes on. What the board changed before the error is still shown.
template <typename Work>
void run(Work&& work) noexcept {
    try {
        if (!window) window = new PageWindow;  // lives as long as the page
        work(window->game());
    } catch (const std::exception& error) {
        const std::string_view text = error.what();
        pageShowError(text.data(), text.size());
    } catch (...) {
        constexpr std::string_view text = "Neznáma chyba";
        pageShowError(text.data(), text.size());
    }
    if (window) window->showChanges();
}

}  // namespace

// The entry points of the page.
extern "C" {
EMSCRIPTEN_KEEPALIVE void klikolov_new_game() {
    run([](klikolov::Game& game) { game.newGame(); });
}
EMSCRIPTEN_KEEPALIVE void klikolov_tick() {
    run([](klikolov::Game& game) { game.tick(); });
}
EMSCRIPTEN_KEEPALIVE void klikolov_press(int x, int y) {
    run([x, y](klikolov::Game& game) { game.press(x, y); });
}
EMSCRIPTEN_KEEPALIVE void klikolov_interrupt() {
    run([](klikolov::Game& game) { game.interrupt(); });
}
EMSCRIPTEN_KEEPALIVE void klikolov_set_level(int level) {
    run([level](klikolov::Game& game) {
        game.setLevel(static_cast<klikolov::Level>(std::clamp(level, 0, 2)));
    });
}
}

// Once, as the page opens: the window with its first, white board.
int main() {
    run([](klikolov::Game& game) { game.start(); });
    pageReady();
    return 0;
}
