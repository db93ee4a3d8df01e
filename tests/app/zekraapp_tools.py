"""What the end-to-end scripts that make a symbol with a creator at the end of the tools column
and set it up in its panel share: the click on that creator, the property strip's area and the
count of the pixels of a colour.

A script beside this file imports it after putting its own folder first on sys.path.
"""
from zekraapp_e2e import STEP_TIMEOUT, choose_tool, colour_box, fail, save_screenshot, wait_for
from zekraapp_map_path import TOOLS_COLUMN_WIDTH, wheel
from zekraapp_new_document_path import rectangle_creator

# The property strip, from the main window's top.
STRIP = (30, 140)


def strip_area(main):
    """The property strip right of the tools column, as (left, top, right, bottom)."""
    return (main[1] + TOOLS_COLUMN_WIDTH, main[2] + STRIP[0], main[1] + main[3] - 10,
            main[2] + STRIP[1])


def click_end_creator(screen, app, main, icon_colour, turns, name, output_folder, shot):
    """Scrolls the creator buttons by turns of the wheel toward their end, clicks the button
    whose icon shows icon_colour and scrolls them back. When no such button shows, saves the
    screen as shot and fails naming the button's name."""
    rectangle = rectangle_creator(screen, main)
    if rectangle is None:
        fail("the creator buttons were not found", app.end())
    column = (main[1], rectangle[1] - 25, main[1] + TOOLS_COLUMN_WIDTH, main[2] + main[4] - 31)
    over = (rectangle[0], rectangle[1] + 100)
    wheel(screen, over, turns, button=5)
    icon = wait_for(lambda: colour_box(screen, screen.pixels(), column, icon_colour, tolerance=4),
                    STEP_TIMEOUT, app)
    if icon is None:
        save_screenshot(screen, output_folder, shot)
        fail("the tools column shows no %s button at its end" % name, app.end())
    # The page view's tool changes with the creator.
    if not choose_tool(screen, app, main, ((icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2)):
        save_screenshot(screen, output_folder, shot)
        fail("a click on the %s button did not choose its creator" % name, app.end())
    wheel(screen, over, turns, button=4)
