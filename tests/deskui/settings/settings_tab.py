"""Reaching the Settings tab in the real menu: from the tab bar, where L
and R always change tabs (a tab's own list, the netplay lobby's, may take
them), then down into the Settings grid on its first cell."""
from orvani_sandbox import wait_for


def open_settings_tab(menu):
    stack = menu.dump()["stack"]
    tabs = len(stack[-1]["tabstate"])
    menu.send("joy down 0", "joy up 0")  # B: the focus on the tab bar
    for _ in range(tabs):
        menu.send("key down BackSpace", "key up BackSpace")
    if not wait_for(lambda: menu.dump()["stack"][-1].get("tabidx") == tabs - 1, timeout=10, interval=0.05):
        raise AssertionError("never on the Settings tab: %s" % menu.dump()["stack"][-1])
    menu.send("key down Down", "key up Down")  # into the grid
