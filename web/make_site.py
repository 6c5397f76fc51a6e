#!/usr/bin/env python3
"""Completes the site folder beside the linked page: the icons, the web app manifest and the
service worker, which keeps exactly these files (its cache is named after their contents)."""
import argparse
import hashlib
import json
import pathlib
import shutil

ICONS = {"klikolov-32.png": "32x32", "klikolov-48.png": "48x48", "klikolov-256.png": "256x256", "klikolov.svg": "any"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--icons", required=True)
    parser.add_argument("--worker", required=True)
    args = parser.parse_args()
    site = pathlib.Path(args.site)
    for icon in ICONS:
        shutil.copyfile(pathlib.Path(args.icons) / icon, site / icon)
    manifest = {
        "name": "Klikolov!",
        "short_name": "Klikolov!",
        "description": "Postreh: chyťte červený kruh, kým neuskočí.",
        "lang": "sk",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "background_color": "#efefef",
        "theme_color": "#efefef",
        "icons": [{"src": name, "sizes": size, "type": "image/svg+xml" if name.endswith(".svg") else "image/png"}
                  for name, size in ICONS.items()],
    }
    (site / "manifest.webmanifest").write_text(json.dumps(manifest, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")

    files = ["index.html", "index.js", "index.wasm", "manifest.webmanifest", *ICONS]
    digest = hashlib.sha256()
    for name in files:
        digest.update((site / name).read_bytes())
    worker = pathlib.Path(args.worker).read_text(encoding="utf-8")
    worker = worker.replace("@HASH@", digest.hexdigest()[:16]).replace("@FILES@", ", ".join(json.dumps(f) for f in ["./", *files]))
    (site / "service-worker.js").write_text(worker, encoding="utf-8")


if __name__ == "__main__":
    main()
