#!/usr/bin/env python3
"""Writes the Dictionary of Astronomy (MEDIA/ASTDICT) from astdict.tsv:
one page per term in a folder per initial, the start page and the page list.
Run from this folder after changing astdict.tsv: python3 make_astdict.py"""
import html
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "MEDIA", "ASTDICT")


def file_name(term):
    return re.sub(r"[ .,\-'\"><=+()]", "_", term)


def page(title, body):
    return ("<HTML>\n<HEAD>\n<TITLE>%s</TITLE>\n</HEAD>\n<BODY BGCOLOR=\"#FFFFF0\">\n%s</BODY>\n</HTML>\n"
            % (html.escape(title, quote=False), body))


def main():
    rows = []
    with open(os.path.join(HERE, "astdict.tsv"), encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            term, text, related = line.split("\t")
            rows.append((term, text, [r.strip() for r in related.split(",") if r.strip()]))
    rows.sort(key=lambda r: file_name(r[0]).upper())
    known = {r[0] for r in rows}
    pages = {}
    for term, _, related in rows:
        name = file_name(term).upper()
        if name in pages:
            raise SystemExit("%s and %s would share the page %s.HTM" % (pages[name], term, name))
        pages[name] = term
        if term in related:
            raise SystemExit("%s: lists itself as a related term" % term)
    for term, text, related in rows:
        name = file_name(term)
        folder = os.path.join(OUT, name[0].upper())
        os.makedirs(folder, exist_ok=True)
        links = []
        for r in related:
            if r not in known:
                raise SystemExit("%s: unknown related term %s" % (term, r))
            n = file_name(r)
            links.append('<A HREF="../%s/%s.HTM">%s</A>' % (n[0].upper(), n.upper(), html.escape(r, quote=False)))
        body = "<H2>%s</H2>\n<P>%s</P>\n" % (html.escape(term, quote=False), html.escape(text, quote=False))
        if links:
            body += "<P><B>See also:</B> %s</P>\n" % ", ".join(links)
        body += '<P><A HREF="../START.HTM">Contents of the dictionary</A></P>\n'
        with open(os.path.join(folder, name.upper() + ".HTM"), "w", encoding="ascii", newline="\r\n") as out:
            out.write(page(term, body))
    # The start page: the terms by initial.
    body = "<H2>Dictionary of Astronomy</H2>\n<P>Click a term to read its entry; the buttons &lt;&lt; and " \
           "&gt;&gt; page through the dictionary in alphabetical order.</P>\n"
    initial = None
    for term, _, _ in rows:
        name = file_name(term)
        if name[0].upper() != initial:
            if initial is not None:
                body += "</P>\n"
            initial = name[0].upper()
            body += "<H3>%s</H3>\n<P>" % initial
        else:
            body += " &middot; "
        body += '<A HREF="%s/%s.HTM">%s</A>' % (initial, name.upper(), html.escape(term, quote=False))
    body += "</P>\n"
    with open(os.path.join(OUT, "START.HTM"), "w", encoding="ascii", newline="\r\n") as out:
        out.write(page("Dictionary of Astronomy", body))
    with open(os.path.join(OUT, "prev_next.dat"), "w", encoding="ascii", newline="\r\n") as out:
        out.write("! Reading order of the Dictionary of Astronomy (written by make_astdict.py)\n")
        for term, _, _ in rows:
            out.write(file_name(term) + "\n")
        out.write("}\nMEDIA:ASTDICT:\n")


if __name__ == "__main__":
    main()
