"""What the end-to-end scripts on the effects of the starting document's red rectangle share:
its selection by a click, the Filter menu's entries, the effect box's options and the count of
the pure red pixels in the page view.

A script beside this file imports it after putting its own folder first on sys.path.
"""
from zekraapp_e2e import (
    RED, STEP_TIMEOUT, TIMEOUT, BOX_SIZE, decoration_boxes, fail, main_takes_mouse,
    other_windows, picture_changed, red_box, save_screenshot, wait_for, wait_opened, window_box,
    window_opened)

# The "滤镜" title in the menu bar, from the main window's top left corner; the titles stand
# 58 pixels apart from "文件" at 72.
FILTER_TITLE = (72 + 4 * 58, 11)
# The page view: below the property strip, right of the tools column, above the status bar.
PAGE_TOP, PAGE_LEFT, PAGE_BOTTOM_MARGIN = 150, 110, 40


def page_red(screen, main):
    """The number of pure red pixels in the page view (the property strip's swatches and
    previews, which show the rectangle's own colour, do not count)."""
    data = screen.pixels()
    count = 0
    for y in range(main[2] + PAGE_TOP, main[2] + main[4] - PAGE_BOTTOM_MARGIN):
        row = data[(y * screen.width + main[1] + PAGE_LEFT) * 4:
                   (y * screen.width + main[1] + main[3]) * 4]
        count += sum(1 for match in RED.finditer(row) if match.start() % 4 == 0)
    return count


def page_box(main):
    """The page view of the main window as (left, top, width, height) (see page_red)."""
    return (main[1] + PAGE_LEFT, main[2] + PAGE_TOP, main[3] - PAGE_LEFT,
            main[4] - PAGE_TOP - PAGE_BOTTOM_MARGIN)


def select_red_rectangle(screen, app, main, output_folder, shot, message):
    """Waits for the document's red rectangle and for the window to take the mouse, clicks the
    rectangle and waits for the property strip to show the three boxes of a selected shape (its
    style, its effects and its frame). Gives the main window (its size as it is now, after it
    was maximised), the rectangle's box and the property strip's boxes. When the click selects
    nothing, saves the screen as shot and fails with message."""
    box = wait_for(lambda: red_box(screen), TIMEOUT, app)
    if not box:
        fail("the document's red rectangle did not show", app.end())
    main = main_takes_mouse(screen, app, main)
    box = red_box(screen)
    screen.focus(main[0])
    screen.click(box[0] + 40, box[1] + 40)
    boxes = wait_for(lambda: [b for b in [decoration_boxes(screen, main)] if len(b) >= 3],
                     STEP_TIMEOUT, app)
    if not boxes:
        save_screenshot(screen, output_folder, shot)
        fail(message, app.end())
    return main, box, boxes[0]


def choose_filter(screen, app, main, entry):
    """Opens the Filter menu and clicks its entry at entry (relative to the menu's title);
    waits for the menu to close and for the effect to show in the window."""
    before = screen.grab(window_box(main))
    title = (main[1] + FILTER_TITLE[0], main[2] + FILTER_TITLE[1])
    beneath = screen.pixels()
    screen.click(*title)
    menu = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                       beneath)
    if not menu:
        fail("a click on the Filter title opened no menu", app.end())
    if window_opened(screen, app, menu[0][0], menu[1]) is None:
        fail("the Filter menu did not settle on the screen", app.end())
    screen.click(int(title[0] + entry[0]), int(title[1] + entry[1]))
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail("the Filter menu stayed open", app.end())
    # The effect box of the property strip shows the added effect, and the page its picture.
    if picture_changed(screen, window_box(main), before, app) is None:
        fail("the Filter menu's entry added no effect to the window", app.end())


def open_effect_options(screen, app, main, effect_box, what):
    """Clicks the "参数" strip of effect_box (left, top, right, bottom), the lower right quarter
    of the box, 23 pixels high; gives the bubble it opens (window, x, y, width, height) once it
    is drawn, or fails naming it what."""
    beneath = screen.pixels()
    screen.click(effect_box[2] - BOX_SIZE // 4, effect_box[3] - 11)
    bubble = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                         beneath)
    if not bubble:
        fail("the \"参数\" strip opened no " + what, app.end())
    drawn = window_opened(screen, app, bubble[0][0], bubble[1])
    if drawn is None:
        fail("the %s did not settle on the screen" % what, app.end())
    return drawn
