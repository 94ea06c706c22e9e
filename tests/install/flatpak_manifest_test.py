# SPDX-License-Identifier: MIT
# flatpak_manifest_test.py MANIFEST DESKTOP_ENTRY: what Flathub asks of the
# manifest, short of building it (flatpak-builder needs the runtime).
import sys

import yaml

manifest, desktop = sys.argv[1], sys.argv[2]
with open(manifest) as f:
    m = yaml.safe_load(f)
problems = []
app_id = desktop.rsplit("/", 1)[-1].removesuffix(".desktop")
if m.get("id") != app_id:
    problems.append(f"id {m.get('id')} is not the desktop entry's {app_id}")
if m.get("runtime") != "org.freedesktop.Platform" or m.get("sdk") != "org.freedesktop.Sdk":
    problems.append("not on the freedesktop runtime")
with open(desktop) as f:
    execs = [line.split("=", 1)[1].split()[0] for line in f if line.startswith("Exec=")]
if execs != [m.get("command")]:
    problems.append(f"command {m.get('command')} is not the desktop entry's Exec {execs}")
args = m.get("finish-args", [])
for wanted in ("--socket=wayland", "--socket=fallback-x11"):
    if wanted not in args:
        problems.append(f"no {wanted}")
for arg in args:
    if arg.startswith(("--filesystem", "--socket=x11", "--device=all", "--share=network")):
        problems.append(f"asks for more than it needs: {arg}")
game = [module for module in m.get("modules", []) if isinstance(module, dict)][-1]
if not any(s.get("type") == "dir" and s.get("path") == ".." for s in game.get("sources", [])):
    problems.append("does not build from the source tree")
if "-DDREKMOR_TESTS=OFF" not in game.get("config-opts", []):
    problems.append("builds the tests")
for problem in problems:
    print("FAIL:", problem)
sys.exit(1 if problems else 0)
