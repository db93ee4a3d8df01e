#!/usr/bin/env python3
"""Writes the index ("index.zis") of a document container to a file: the document fuzzer's
seed from a document the program wrote. Usage: container_index.py CONTAINER TARGET

A number field is 16 hexadecimal characters; an entry is [path length][qCompress(path)]
[content length][qCompress(content)]; a container starts with 0, or with 1, D and S when it
holds previews (its entries end at D). qCompress is a 4-byte size followed by a zlib stream.
"""
import sys
import zlib


def main():
    data = open(sys.argv[1], "rb").read()
    field = lambda at: int(data[at:at + 16], 16)
    at, end = 16, len(data)
    if field(0) == 1:
        at, end = 48, field(16)
    while at + 16 <= end:
        length = field(at)
        path = zlib.decompress(data[at + 20:at + 16 + length]).decode("utf-8")
        at += 16 + length
        length = field(at)
        content = data[at + 16:at + 16 + length]
        at += 16 + length
        if path == "index.zis":
            open(sys.argv[2], "wb").write(zlib.decompress(content[4:]))
            return 0
    print("container_index.py: no index.zis in " + sys.argv[1], file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
