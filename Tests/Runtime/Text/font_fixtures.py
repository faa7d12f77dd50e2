"""Test faces made from the DejaVu fonts with fontTools, independent of the engine.

  font_fixtures.py rename SOURCE OUT FAMILY STYLE CHARACTERS [SOURCE OUT FAMILY STYLE CHARACTERS]...
      SOURCE with every family name set to FAMILY and the style name to STYLE; unless CHARACTERS is
      "-", only the glyphs of those characters stay mapped. Several faces in one run.
  font_fixtures.py collection OUT SOURCE...
      a font collection (.ttc) holding the faces in order.
  font_fixtures.py bitmap OUT SOURCE.pcf.gz
      the uncompressed bitmap-only font, under a name of our choosing.
"""
import gzip
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection


def rename(source, out, family, style, characters=None):
    font = TTFont(source)
    if characters:
        options = subset.Options()
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        options.notdef_outline = True
        subsetter = subset.Subsetter(options)
        subsetter.populate(text=characters)
        subsetter.subset(font)
    names = font["name"]
    # Typographic and WWS names would take precedence over the plain family and style.
    names.names = [n for n in names.names if n.nameID not in (16, 17, 21, 22)]
    for record in list(names.names):
        if record.nameID == 1:
            record.string = family
        elif record.nameID == 2:
            record.string = style
        elif record.nameID == 4:
            record.string = family + " " + style
        elif record.nameID == 6:
            record.string = (family + "-" + style).replace(" ", "")
    font.save(out)


def collection(out, sources):
    fonts = TTCollection()
    fonts.fonts = [TTFont(source) for source in sources]
    fonts.save(out)


def bitmap(out, source):
    with gzip.open(source, "rb") as packed, open(out, "wb") as plain:
        plain.write(packed.read())


def main(argv):
    command = argv[1]
    if command == "rename":
        rest = argv[2:]
        if len(rest) % 5 != 0:
            raise SystemExit("rename takes groups of SOURCE OUT FAMILY STYLE CHARACTERS")
        for i in range(0, len(rest), 5):
            source, out, family, style, characters = rest[i:i + 5]
            rename(source, out, family, style, None if characters == "-" else characters)
    elif command == "collection":
        collection(argv[2], argv[3:])
    elif command == "bitmap":
        bitmap(argv[2], argv[3])
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
