#!/usr/bin/env bash
# Headless Chromium opens the HTML page of examples/WELCOME.PCB: the text it renders is the
# utf8 output, and a few known cells show the board's colours. A copy of the page gets a
# script that writes what the browser computed into the page, which --dump-dom prints.
# Usage: chromium_test.sh CODEWASH CHROMIUM SOURCE_DIR
set -uo pipefail
codewash=$1 chromium=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$codewash" --format=html -o "$work/page.html" "$source/examples/WELCOME.PCB" </dev/null >/dev/null 2>&1 ||
  { echo "codewash failed"; exit 1; }
"$codewash" --format=utf8 -o "$work/text.txt" "$source/examples/WELCOME.PCB" </dev/null >/dev/null 2>&1 ||
  { echo "codewash failed"; exit 1; }
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
page = open(f"{work}/page.html", encoding="utf-8").read()
probe = """<script>
// The style of the cell at `row`, `column` of the <pre>'s text.
function cell(row, column) {
  const pre = document.querySelector("pre");
  const lines = pre.innerText.split("\\n");
  let offset = 0;
  for (let r = 0; r < row; ++r) offset += lines[r].length + 1;
  offset += column;
  const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  let seen = 0;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    // The line feed the parser drops after <pre> is not in innerText either.
    const text = node === pre.firstChild ? node.data.replace(/^\\n/, "") : node.data;
    if (seen + text.length > offset) {
      const style = getComputedStyle(node.parentElement);
      let back = node.parentElement;
      while (getComputedStyle(back).backgroundColor === "rgba(0, 0, 0, 0)") back = back.parentElement;
      return {ch: text[offset - seen], color: style.color, background: getComputedStyle(back).backgroundColor};
    }
    seen += text.length;
  }
  return null;
}
const verdict = {
  text: document.querySelector("pre").innerText,
  cells: [[0, 20], [1, 0], [3, 2], [3, 13], [3, 24]].map(([r, c]) => cell(r, c)),
  title: document.title,
};
const out = document.createElement("textarea");
out.id = "verdict";
out.textContent = JSON.stringify(verdict);
document.body.appendChild(out);
</script>"""
open(f"{work}/probe.html", "w", encoding="utf-8").write(page.replace("</body>", probe + "</body>"))
PY
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
timeout 120 "$chromium" --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$work/profile" "${sandbox[@]}" \
  --dump-dom "file://$work/probe.html" >"$work/dom.html" 2>"$work/chromium.err" ||
  { echo "chromium failed"; cat "$work/chromium.err"; exit 1; }
python3 - "$work" <<'PY'
import html, json, re, sys
work = sys.argv[1]
dom = open(f"{work}/dom.html", encoding="utf-8").read()
found = re.search(r'<textarea id="verdict">(.*?)</textarea>', dom, re.S)
if not found:
    sys.exit("no verdict in the page:\n" + dom[-2000:])
verdict = json.loads(html.unescape(found.group(1)))
expected = open(f"{work}/text.txt", encoding="utf-8").read()
failures = []
if verdict["text"] != expected:
    failures.append("the rendered text differs from the utf8 output:\n%r\n%r" % (verdict["text"][:300], expected[:300]))
if verdict["title"] != "WELCOME.PCB":
    failures.append("title " + verdict["title"])
white, yellow, cyan, grey = "rgb(255, 255, 255)", "rgb(255, 255, 85)", "rgb(85, 255, 255)", "rgb(170, 170, 170)"
blue, black = "rgb(0, 0, 170)", "rgb(0, 0, 0)"
for got, want in zip(verdict["cells"], [
        ("W", white, blue),      # the title: bright white on blue
        ("\u2550", yellow, black),  # the double rule under it: yellow
        ("C", cyan, black),      # "Caller": bright cyan
        ("T", white, black),     # the caller's name, a macro's value: bright white
        ("f", grey, black)]):    # back to grey after it
    if got is None or (got["ch"], got["color"], got["background"]) != want:
        failures.append("cell %r, expected %r" % (got, want))
if failures:
    sys.exit("\n".join(failures))
print("Chromium renders the page's text and colours")
PY
