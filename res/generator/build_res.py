#!/usr/bin/env python3
"""Builds the menu's built-in theme into a folder (the "../res/" of a run):
the skin images drawn by skin.py, the fonts copied from the Debian font
packages and the sounds synthesised by sounds.py.

    build_res.py OUTPUT_DIR
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import skin    # noqa: E402
import skin_ui  # noqa: E402
import skin_home  # noqa: E402
import skin_lists  # noqa: E402
import skin_search  # noqa: E402
import skin_settings  # noqa: E402
import skin_iotest  # noqa: E402
import skin_network  # noqa: E402
import sounds  # noqa: E402

# regular.ttf serves English, Chinese and the western European languages, so
# it needs Latin and Chinese (WenQuanYi Micro Hei; DejaVu Sans, without
# Chinese, only when that is missing); full.ttf every other language and
# carries Chinese, Japanese and Korean (Noto Sans CJK). FreeType opens the
# first face of a font collection, so both collections work as they are.
FONTS = {
    "regular.ttf": ["/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"],
    "full.ttf": ["/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"],
}


def copy_fonts(out):
    for name, candidates in FONTS.items():
        source = next((c for c in candidates if os.path.exists(c)), None)
        if source is None:
            sys.exit("font for %s missing: install %s" % (name, "fonts-wqy-microhei fonts-dejavu-core fonts-noto-cjk"))
        target = os.path.join(out, name)
        if not os.path.exists(target) or os.path.getsize(target) != os.path.getsize(source):
            shutil.copyfile(source, target)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "skin"), exist_ok=True)
    os.makedirs(os.path.join(out, "sound"), exist_ok=True)
    copy_fonts(out)
    skin.draw_all(os.path.join(out, "skin"))
    skin_ui.draw_all(os.path.join(out, "skin"))
    skin_home.draw_all(os.path.join(out, "skin"))
    skin_lists.draw_all(os.path.join(out, "skin"))
    skin_search.draw_all(os.path.join(out, "skin"))
    skin_settings.draw_all(os.path.join(out, "skin"))
    skin_iotest.draw_all(os.path.join(out, "skin"))
    skin_network.draw_all(os.path.join(out, "skin"))
    sounds.make_all(os.path.join(out, "sound"))


if __name__ == "__main__":
    main()
