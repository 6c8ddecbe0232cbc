#!/usr/bin/env python3
"""Writes the empty-bookmarks animation (Lottie JSON) to standard output.

An orange bookmark ribbon bobs gently above its soft shadow: up in the first half of a 2 s loop,
down in the second, with a slight squash where it lands. Only plain shape layers, fills and
keyframed transforms are used, so every Lottie player (rlottie included) draws it the same way.
"""
import json

FPS = 30
LOOP = 60  # frames
W = H = 200
ORANGE = [1.0, 0.596, 0.145, 1.0]   # #FF9825
DEEP = [0.914, 0.502, 0.047, 1.0]   # #E9800C
WHITE = [1.0, 1.0, 1.0, 1.0]
BLACK = [0.0, 0.0, 0.0, 1.0]

EASE_OUT = {"x": [0.33], "y": [0.0]}
EASE_IN = {"x": [0.67], "y": [1.0]}


def static(value):
    return {"a": 0, "k": value}


def animated(frames):
    """frames: list of (time, value); eased in and out at every key."""
    keys = []
    for (t, v), (_, nxt) in zip(frames, frames[1:]):
        dim = len(v)
        keys.append({
            "t": t, "s": v, "e": nxt,
            "o": {"x": EASE_OUT["x"] * dim, "y": EASE_OUT["y"] * dim},
            "i": {"x": EASE_IN["x"] * dim, "y": EASE_IN["y"] * dim},
        })
    keys.append({"t": frames[-1][0], "s": frames[-1][1]})
    return {"a": 1, "k": keys}


def group_transform():
    return {"ty": "tr", "p": static([0, 0]), "a": static([0, 0]), "s": static([100, 100]),
            "r": static(0), "o": static(100), "sk": static(0), "sa": static(0), "nm": "Transform"}


def fill(colour, opacity=100):
    return {"ty": "fl", "c": static(colour), "o": static(opacity), "r": 1, "nm": "Fill"}


def path(vertices, ins=None, outs=None):
    n = len(vertices)
    return {"ty": "sh", "nm": "Path", "ks": static({
        "v": vertices,
        "i": ins or [[0, 0]] * n,
        "o": outs or [[0, 0]] * n,
        "c": True,
    })}


def group(name, *items):
    return {"ty": "gr", "nm": name, "it": list(items) + [group_transform()]}


def layer(index, name, transform, shapes):
    return {"ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1, "ks": transform, "ao": 0,
            "shapes": shapes, "ip": 0, "op": LOOP, "st": 0, "bm": 0}


def transform(position, scale, anchor=(0, 0)):
    return {"o": static(100), "r": static(0), "p": position,
            "a": static([anchor[0], anchor[1], 0]), "s": scale}


# The ribbon: rounded top corners, a V notch at the bottom; drawn about its own centre.
r = 4.4
ribbon = path(
    [[-24, -45], [24, -45], [32, -37], [32, 45], [0, 22], [-32, 45], [-32, -37]],
    ins=[[-r, 0], [0, 0], [0, -r], [0, 0], [0, 0], [0, 0], [0, 0]],
    outs=[[0, 0], [r, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, -r]],
)
fold = path([[4, -45], [24, -45], [32, -37], [32, 45], [4, 24]],
            ins=[[0, 0], [0, 0], [0, -r], [0, 0], [0, 0]],
            outs=[[0, 0], [r, 0], [0, 0], [0, 0], [0, 0]])
shine = path([[-22, -35], [-16, -35], [-16, 12], [-22, 16]])

low, high = 96, 74  # centre of the ribbon at rest and at the top of the bob
ribbon_layer = layer(1, "ribbon", transform(
    animated([(0, [100, low, 0]), (LOOP // 2, [100, high, 0]), (LOOP, [100, low, 0])]),
    animated([(0, [106, 94, 100]), (8, [98, 103, 100]), (LOOP // 2, [100, 100, 100]),
              (LOOP - 6, [100, 100, 100]), (LOOP, [106, 94, 100])]),
), [
    group("shine", shine, fill(WHITE, 35)),
    group("fold", fold, fill(DEEP)),
    group("ribbon", ribbon, fill(ORANGE)),
])

shadow_layer = layer(2, "shadow", transform(
    static([100, 160, 0]),
    animated([(0, [100, 100, 100]), (LOOP // 2, [70, 70, 100]), (LOOP, [100, 100, 100])]),
), [
    group("shadow", {"ty": "el", "nm": "Ellipse", "p": static([0, 0]), "s": static([76, 12])},
          fill(BLACK, 12)),
])

animation = {
    "v": "5.7.0", "fr": FPS, "ip": 0, "op": LOOP, "w": W, "h": H, "nm": "bookmark", "ddd": 0,
    "assets": [], "layers": [ribbon_layer, shadow_layer],
}

print(json.dumps(animation, separators=(",", ":")))
