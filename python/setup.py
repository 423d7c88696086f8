"""The wheel's tag: one that carries the library inside is for this platform alone, one
without it (which loads the system's) for any."""

import os

from setuptools import setup
from setuptools.dist import Distribution
from wheel.bdist_wheel import bdist_wheel

HERE = os.path.dirname(os.path.abspath(__file__))
CARRIES_LIBRARY = any(os.path.exists(os.path.join(HERE, "codewash", name))
                      for name in ("libcodewash.so.0", "codewash.dll"))


class Package(Distribution):
    def has_ext_modules(self):
        # A native library inside: installed as platform code, the wheel not pure.
        return CARRIES_LIBRARY


class Wheel(bdist_wheel):
    def get_tag(self):
        python, abi, platform = super().get_tag()
        # ctypes, not the C API of Python: any Python 3 on this platform loads it.
        return ("py3", "none", platform) if CARRIES_LIBRARY else (python, abi, platform)


setup(distclass=Package, cmdclass={"bdist_wheel": Wheel})
