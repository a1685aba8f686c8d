# Sample artist pages and the Open Graph picture Python's own HTML parser finds in each, as JSON
# lines {"html": ..., "image": ...}: a fixed table and pages generated with shuffled attributes,
# either quote sign, letter case and entities, the address normalised as the app does.
import html, html.parser, json, random


class OgImage(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.image = None

    def handle_starttag(self, tag, attrs):
        if tag != "meta" or self.image is not None:
            return
        named = dict((k.lower(), v) for k, v in attrs)
        if (named.get("property") or named.get("name") or "").lower() == "og:image" and named.get("content"):
            self.image = named["content"]


def normalise(address):
    address = address.strip()
    if address.startswith("//"):
        address = "https:" + address
    return address.replace("{w}", "360").replace("{h}", "360").replace("{f}", "jpg")


def found(page):
    parser = OgImage()
    parser.feed(page)
    return normalise(parser.image) if parser.image else ""


table = [
    '<meta property="og:image" content="https://img.example/a.jpg">',
    "<meta content='//img.example/{w}x{h}bb.{f}' property='og:image'>",
    '<META NAME="og:image" CONTENT="https://img.example/b.jpg?x=1&amp;y=2">',
    '<meta property="og:title" content="t"><meta property="og:image" content="https://img.example/c.jpg">',
    '<meta property="og:image:alt" content="nothing">',
    "<html><body>no tags</body></html>",
]
rng = random.Random(1440)
for n in range(40):
    value = rng.choice(["https://img.example/g%d.jpg" % n, "//cdn.example/%d/{w}x{h}bb.{f}" % n, "https://img.example/q?a=%d&amp;b=&lt;c&gt;" % n])
    attrs = [(rng.choice(["property", "name"]), "og:image"), ("content", value), ("data-x", "k%d" % n)]
    rng.shuffle(attrs)
    parts = []
    for key, val in attrs:
        quote = rng.choice(['"', "'"])
        parts.append("%s=%s%s%s" % (key.upper() if rng.random() < 0.3 else key, quote, val, quote))
    table.append('<head><meta charset="utf-8"><meta %s></head>' % " ".join(parts))
for page in table:
    print(json.dumps({"html": page, "image": found(page)}))
