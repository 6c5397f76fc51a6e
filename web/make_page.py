#!/usr/bin/env python3
"""Writes the page around the game (the shell emscripten puts its script into).

The font is Liberation Sans, the one the windows are laid out for, subset to the characters the
page shows and embedded as WOFF2; the icons are embedded too, or linked beside the page on a site.
"""
import argparse
import base64
import html
import html.parser
import io
import pathlib

from fontTools import subset
from fontTools.ttLib import TTFont


class ShownText(html.parser.HTMLParser):
    """Every character of the page's text and of the attributes a player can see."""

    def __init__(self):
        super().__init__()
        self.characters = set()
        self.skip = 0

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style"):
            self.skip += 1

    def handle_endtag(self, tag):
        if tag in ("script", "style"):
            self.skip -= 1

    def handle_data(self, data):
        if not self.skip:
            self.characters.update(data)


def font_subset(font_path, characters):
    font = TTFont(font_path)
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = ["kern"]
    options.name_IDs = []
    options.notdef_outline = True
    # Linux draws it with FreeType's light hinting, which ignores the font's own instructions, as
    # Qt does on the desktop: they would only double the font's size.
    options.hinting = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(sorted(characters)))
    subsetter.subset(font)
    out = io.BytesIO()
    font.flavor = "woff2"
    font.save(out)
    return out.getvalue()


def data_uri(path, kind):
    return f"data:{kind};base64," + base64.b64encode(pathlib.Path(path).read_bytes()).decode("ascii")


def main():
    parser = argparse.ArgumentParser()
    for name in ("kind", "template", "css", "font", "icons", "version", "author", "adviser", "contact", "output"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()

    icons = pathlib.Path(args.icons)
    page = pathlib.Path(args.template).read_text(encoding="utf-8")
    values = {
        "VERSION": args.version,
        "AUTHOR": html.escape(args.author),
        "ADVISER": html.escape(args.adviser),
        "CONTACT": html.escape(args.contact),
        "HELP_ICON": data_uri(icons / "pomoc-16.png", "image/png"),
    }
    if args.kind == "site":
        values["HEAD"] = ('<link rel="manifest" href="manifest.webmanifest">\n'
                          '<link rel="icon" href="klikolov-32.png" sizes="32x32">\n'
                          '<link rel="apple-touch-icon" href="klikolov-256.png">')
        values["SITE"] = "true"
    else:
        values["HEAD"] = f'<link rel="icon" href="{data_uri(icons / "klikolov-32.png", "image/png")}" sizes="32x32">'
        values["SITE"] = "false"
    for key, value in values.items():
        page = page.replace(f"@{key}@", value)

    shown = ShownText()
    shown.feed(page)
    characters = shown.characters | set("0123456789-")
    characters = {c for c in characters if c.isprintable() and not c.isspace()} | {" "}
    font = base64.b64encode(font_subset(args.font, characters)).decode("ascii")
    css = pathlib.Path(args.css).read_text(encoding="utf-8").replace("@FONT@", font)
    page = page.replace("@CSS@", css)
    pathlib.Path(args.output).write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
