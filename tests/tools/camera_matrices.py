"""Reference view matrices for the OpenGL window camera's tests.

Each argument is one case, comma-separated numbers:
    perspective, eye (3), target (3), up (3), fov, width, height, near, far, distance, offset
For each case one line: the look-at modelview of eye, target and up, then the
orthographic (perspective 0) or perspective projection, 32 numbers in
OpenGL's column-major order.
"""

import sys

import numpy as np


def look_at(eye, target, up):
    f = target - eye
    f /= np.linalg.norm(f)
    s = np.cross(f, up)
    s /= np.linalg.norm(s)
    u = np.cross(s, f)
    m = np.identity(4)
    m[0, :3], m[1, :3], m[2, :3] = s, u, -f
    m[:3, 3] = -m[:3, :3] @ eye
    return m


def orthographic(left, right, bottom, top, near, far):
    m = np.identity(4)
    m[0, 0] = 2.0 / (right - left)
    m[1, 1] = 2.0 / (top - bottom)
    m[2, 2] = -2.0 / (far - near)
    m[:3, 3] = [-(right + left) / (right - left), -(top + bottom) / (top - bottom), -(far + near) / (far - near)]
    return m


def perspective(fovy, aspect, near, far):
    f = 1.0 / np.tan(np.radians(fovy) / 2.0)
    m = np.zeros((4, 4))
    m[0, 0] = f / aspect
    m[1, 1] = f
    m[2, 2] = (far + near) / (near - far)
    m[2, 3] = 2.0 * far * near / (near - far)
    m[3, 2] = -1.0
    return m


def main():
    for case in sys.argv[1:]:
        v = [float(x) for x in case.split(",")]
        persp, eye, target, up = v[0], np.array(v[1:4]), np.array(v[4:7]), np.array(v[7:10])
        fov, width, height, near, far, distance, offset = v[10:17]
        modelview = look_at(eye, target, up)
        if persp:
            projection = perspective(fov, width / height, near, far)
        else:
            e = np.tan(np.radians(fov) / 2.0) * (distance - offset)
            a = width / height
            projection = orthographic(-e * a, e * a, -e, e, near, far)
        numbers = np.concatenate([modelview.T.flatten(), projection.T.flatten()])
        print(" ".join(repr(float(x)) for x in numbers))


if __name__ == "__main__":
    main()
