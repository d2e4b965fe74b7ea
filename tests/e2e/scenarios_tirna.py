"""tirna, the command-line companion: its map pictures against what the real editor's
window shows for the same map, and a check of the world the editor has just saved.
"""
import contextlib
import os
import struct
import subprocess
import zlib

from harness import DEADLINE, Failure, park, scenario, wait_until

AREA_W, AREA_H = 800, 600  # the editor's map area at its 1000 x 600 start


def read_png_rgb(path):
    """(w, h, rgb bytes) of an 8-bit RGB or RGBA, non-interlaced PNG, as the renderer's PNG
    writer makes them; alpha, if any, is dropped."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(f"{path} is not a PNG")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise Failure(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = w * bpp
    out, prev = bytearray(), bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        out += line if bpp == 3 else bytes(v for i, v in enumerate(line) if i % 4 != 3)
    return w, h, bytes(out)


def differences(shot, picture, tolerance=1, reach=0):
    """The map-area pixels of the screenshot that differ from the picture by more than the
    tolerance on a channel, and the first of them. With reach 1, a pixel also counts as
    the same when it matches a neighbour of its place in the picture: a GPU renderer may
    take a scaled picture's pixels from one place further at the halves."""
    w, h, rgb = picture
    if (w, h) != (AREA_W, AREA_H):
        raise Failure(f"the picture is {w} x {h}, expected {AREA_W} x {AREA_H}")
    area = shot.region(0, 0, AREA_W, AREA_H)

    def near(i, j):
        return all(abs(area[i + k] - rgb[j + k]) <= tolerance for k in range(3))
    count, shifted, first = 0, 0, None
    for i in range(0, len(area), 3):
        if near(i, i):
            continue
        x, y = (i // 3) % AREA_W, (i // 3) // AREA_W
        if reach and any(near(i, ((y + dy) * AREA_W + x + dx) * 3)
                         for dy in (-reach, 0, reach) for dx in (-reach, 0, reach)
                         if 0 <= x + dx < AREA_W and 0 <= y + dy < AREA_H):
            shifted += 1
            continue
        count += 1
        if first is None:
            first = (x, y, tuple(area[i:i + 3]), tuple(rgb[i:i + 3]))
    return count, shifted, first


def render(ctx, root, out, mapid, tileset):
    run = subprocess.run([ctx.tools["tirna"], "render", out, "--map", str(mapid), "--tileset", tileset,
                          "--data", f"{root}/data"], capture_output=True, text=True, timeout=DEADLINE)
    if run.returncode != 0:
        raise Failure(f"tirna render --map {mapid}: status {run.returncode}, {run.stderr!r}")
    return read_png_rgb(out)


def compare_maps(ctx, reach=0, allowed=0):
    """The editor's window against tirna's picture of the same map: at the start (map 0,
    opaque tiles), with the keyed set, then on another map with its mobs. `allowed`
    pixels may differ beyond the tolerance and the reach. Returns, per step, how many
    pixels matched only one place over."""
    root = ctx.folder(fixture=False)
    out = f"{ctx.scratch()}/map.png"
    steps = [((), 0, "opaque"), (("ctrl+t",), 0, "keyed"), (("Right", "Down"), 17, "keyed")]
    shifted = []
    with ctx.running(root) as ed:
        park(ed)  # over the panel: no highlight on the map
        for keys, mapid, tileset in steps:
            picture = render(ctx, root, out, mapid, tileset)
            for k in keys:
                ed.key(k)
            last = {}

            def same():
                last["diff"] = differences(ed.shot(), picture, reach=reach)
                return last["diff"][0] <= allowed
            try:
                wait_until(f"map {mapid} ({tileset}) to look as tirna draws it", same)
            except Failure:
                count, _, (x, y, got, want) = last["diff"]
                ed.shot(ctx.shot_path(f"FAIL-{ctx.name}-{mapid}-{tileset}-window.png"))
                os.replace(out, ctx.shot_path(f"FAIL-{ctx.name}-{mapid}-{tileset}-tirna.png"))
                raise Failure(f"map {mapid} ({tileset}): {count} pixels differ by more than 1 (at most {allowed} "
                              f"may), the first at ({x}, {y}): window {got}, tirna {want}")
            shifted.append(last["diff"][1])
    return shifted


@contextlib.contextmanager
def environment(name, value):
    old = os.environ.get(name)
    os.environ[name] = value
    try:
        yield
    finally:
        if old is None:
            del os.environ[name]
        else:
            os.environ[name] = old


@scenario
def a_map_picture_is_the_editors_map_area_pixel_for_pixel(ctx):
    # The editor on SDL's software renderer, as tirna draws: the same pixels, to ±1.
    with environment("SDL_RENDER_DRIVER", "software"):
        compare_maps(ctx, reach=0)


@scenario
def a_map_picture_is_the_gpu_editors_map_area_but_for_scaled_pixels_taken_one_over(ctx):
    # The editor on the renderer it picks itself (OpenGL here, through Mesa). Its pictures
    # are scaled by 1.25 to the map area, and at the halves a GPU and SDL's software stretch
    # take neighbouring source pixels: about one pixel in ten of a scaled background. Where
    # two scaled pictures lie on each other (a keyed tile over the background) the two
    # shifts add up, which a one-pixel reach does not explain: 1 pixel in 1000 may be such.
    shifted = compare_maps(ctx, reach=1, allowed=AREA_W * AREA_H // 1000)
    print(f"  pixels taken one place over by the GPU, per step: {shifted}")


@scenario
def the_world_the_editor_saves_checks_clean(ctx):
    root = ctx.folder(fixture=False)
    with ctx.running(root) as ed:
        park(ed)
        ed.save_and_read()
    run = subprocess.run([ctx.tools["tirna"], "check", "--strict", "--data", f"{root}/data"],
                         capture_output=True, text=True, timeout=DEADLINE)
    if run.returncode != 0 or run.stdout.count("\n") != 1:
        raise Failure(f"tirna check of the saved world: status {run.returncode}, {run.stdout!r} {run.stderr!r}")


EXPORT_STEPS = ("begun", "written", "looked", "checked", "carried", "swapped", "emptied")  # as export-tiled names them


def tirna(ctx, args, cwd, stop_at=None):
    env = dict(os.environ)
    if stop_at:
        env["TIRNA_EXPORT_STOP_AT"] = stop_at
    return subprocess.run([ctx.tools["tirna"], *args], cwd=cwd, env=env, capture_output=True, text=True,
                          timeout=DEADLINE)


@scenario
def an_export_never_takes_the_editors_folder_or_the_users_files(ctx):
    # An editor works in root. tirna export-tiled from root/tools into root (which holds
    # the data folder and the editor's working folder) is refused; an export into
    # root/tiled killed at each of its steps leaves the user's files there, and the next
    # export puts right what it left. The editor saves as before.
    root = ctx.folder()
    os.makedirs(f"{root}/tools")
    with ctx.running(root) as ed:
        park(ed)
        above = tirna(ctx, ["export-tiled", "..", "--data", "../data"], f"{root}/tools")
        if above.returncode != 2 or ".. holds the data folder ../data" not in above.stderr:
            raise Failure(f"an export over the data folder: status {above.returncode}, {above.stderr!r}")
        first = tirna(ctx, ["export-tiled", "tiled"], root)
        if first.returncode != 0:
            raise Failure(f"the first export: status {first.returncode}, {first.stderr!r}")
        users = {"tiled/notes.txt": "the user's notes\n", "tiled/map/mine.txt": "a tile of my own\n"}
        for name, text in users.items():
            with open(f"{root}/{name}", "w") as f:
                f.write(text)

        def users_kept(when):
            for name, text in users.items():
                path = f"{root}/{name}"
                got = open(path).read() if os.path.isfile(path) else None
                if got != text:
                    raise Failure(f"{when}: {name} holds {got!r}, wanted {text!r}")

        for step in EXPORT_STEPS:
            killed = tirna(ctx, ["export-tiled", "tiled"], root, stop_at=step)
            if killed.returncode != -9:
                raise Failure(f"the export to be killed at {step!r}: status {killed.returncode}, {killed.stderr!r}")
            users_kept(f"after a kill at {step!r}")
            again = tirna(ctx, ["export-tiled", "tiled"], root)
            if again.returncode != 0:
                raise Failure(f"the export after a kill at {step!r}: status {again.returncode}, {again.stderr!r}")
            users_kept(f"after the export that followed a kill at {step!r}")
            left = sorted(n for n in os.listdir(root) if n.startswith(".tiled"))
            if left:
                raise Failure(f"after the export that followed a kill at {step!r}, beside the export: {left}")
        ed.save_and_read()
