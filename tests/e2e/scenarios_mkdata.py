"""tirna-mkdata, the tool that draws the default pictures and the demo world."""
import os
import subprocess

from harness import DEADLINE, Failure, read_bmp_size, scenario


@scenario
def the_data_tool_draws_what_is_missing_and_never_replaces_the_users_files(ctx):
    mkdata = ctx.tools["mkdata"]
    data = f"{ctx.scratch()}/data"
    mine = {"map/5/0.bmp": b"the user's own tile", "level/0": b"the user's level\n", "level/0M": b"pnj(1,0,2,3);\n"}
    for name, text in mine.items():
        os.makedirs(os.path.dirname(f"{data}/{name}"), exist_ok=True)
        with open(f"{data}/{name}", "wb") as f:
            f.write(text)
    for command in ("pictures", "demo-world", "pictures"):
        run = subprocess.run([mkdata, command, data], capture_output=True, timeout=DEADLINE)
        if run.returncode != 0:
            raise Failure(f"tirna-mkdata {command}: status {run.returncode}, {run.stderr!r}")
    for name, text in mine.items():
        with open(f"{data}/{name}", "rb") as f:
            if f.read() != text:
                raise Failure(f"tirna-mkdata replaced the user's {name}")
    expected = ([f"background/{i}.bmp" for i in range(5)] + [f"map/{n}/0.bmp" for n in range(1, 61) if n != 5]
                + [f"character/{k}/0.bmp" for k in range(11)] + ["ico/ico.bmp"])
    for name in expected:
        w, h = read_bmp_size(f"{data}/{name}")
        if w <= 0 or h == 0:
            raise Failure(f"{name} is not a picture")
    again = subprocess.run([mkdata, "pictures", data], capture_output=True, text=True, timeout=DEADLINE)
    if again.stdout.strip():
        raise Failure(f"nothing was missing, yet the tool says {again.stdout!r}")
