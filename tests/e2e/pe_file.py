"""What the tests read from a Windows program's file (PE) themselves: its
version resource as Windows shows it (the file's properties, Task Manager),
its icon's images, and its bytes apart from an Authenticode signature."""

import struct
from dataclasses import dataclass

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
DIRECTORY_RESOURCE = 2
DIRECTORY_SECURITY = 4


class _Headers:
    def __init__(self, data):
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[:2] != b"MZ" or data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections, = struct.unpack_from("<H", data, pe + 6)
        optional_size, = struct.unpack_from("<H", data, pe + 20)
        self.optional = pe + 24
        magic, = struct.unpack_from("<H", data, self.optional)
        self.directories = self.optional + (96 if magic == 0x10B else 112)
        self.checksum = self.optional + 64
        table = self.optional + optional_size
        self.sections = [struct.unpack_from("<IIII", data, table + 40 * i + 8)
                         for i in range(sections)]  # size, address, raw size, raw offset
        self.data = data

    def directory(self, index):
        """(address, size) of a data directory."""
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)

    def offset(self, address):
        """The file offset of a relative virtual address."""
        for size, start, raw_size, raw_offset in self.sections:
            if start <= address < start + max(size, raw_size):
                return raw_offset + address - start
        raise ValueError("address %#x in no section" % address)


@dataclass
class VersionInfo:
    file_version: tuple     # (major, minor, patch, build)
    product_version: tuple
    strings: dict           # the StringFileInfo table: {name: text}
    table: str              # its language and code page, as "041504E2"


def _node(data, at):
    """One node of the version resource's tree: (key, value bytes, text
    value or None, children's start and end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + value_size]
    text = value.decode("utf-16-le").split("\0", 1)[0] if kind == 1 else None
    return key, value, text, (value_at + value_size + 3) & ~3, end


def _children(data, start, end):
    at = start
    while at < end:
        node = _node(data, at)
        yield node
        at = (node[4] + 3) & ~3


def _resource(headers, kind, name=None):
    """The bytes of the resource of a type and a numeric name (the first
    name when None), first language."""
    base_address, _ = headers.directory(DIRECTORY_RESOURCE)
    base = headers.offset(base_address)
    data = headers.data
    directory = base
    for wanted in (kind, name, None):
        named, numbered = struct.unpack_from("<HH", data, directory + 12)
        for entry in range(named + numbered):
            name, target = struct.unpack_from("<II", data, directory + 16 + 8 * entry)
            if wanted is None or name == wanted:
                break
        else:
            return None
        if not target & 0x80000000:
            break
        directory = base + (target & 0x7FFFFFFF)
    address, size = struct.unpack_from("<II", data, base + target)
    at = headers.offset(address)
    return data[at:at + size]


@dataclass
class IconImage:
    size: int           # pixels square
    bits: int           # per pixel
    png: bool           # PNG-compressed, else a DIB
    bytes: int          # the image's size in the file


def icon_images(data, group=None):
    """The images of an icon group resource (the first when None) of a PE
    file's bytes, as its directory lists them and its images are stored."""
    headers = _Headers(data)
    directory = _resource(headers, RT_GROUP_ICON, group)
    if directory is None:
        return []
    _reserved, _kind, count = struct.unpack_from("<HHH", directory, 0)
    images = []
    for i in range(count):
        width, height, _colours, _reserved, _planes, bits, size, image_id = struct.unpack_from(
            "<BBBBHHIH", directory, 6 + 14 * i)
        image = _resource(headers, RT_ICON, image_id)
        if image is None or len(image) != size:
            raise ValueError("icon image %d missing or of another size" % image_id)
        png = image.startswith(PNG_SIGNATURE)
        if png:
            stored = struct.unpack_from(">II", image, 16)       # IHDR's width, height
        else:
            _header, dib_width, dib_height = struct.unpack_from("<Iii", image, 0)
            stored = (dib_width, dib_height // 2)
            bits = struct.unpack_from("<H", image, 14)[0]
        if stored != (width or 256, height or 256):
            raise ValueError("icon image %d is %r, listed as %d" % (image_id, stored, width))
        images.append(IconImage(width or 256, bits, png, size))
    return images


def version_info(data):
    """The version resource of a PE file's bytes, or None without one."""
    resource = _resource(_Headers(data), RT_VERSION)
    if resource is None:
        return None
    key, fixed, _text, start, end = _node(resource, 0)
    if key != "VS_VERSION_INFO":
        raise ValueError("version resource %r" % key)
    _signature, _version, file_ms, file_ls, product_ms, product_ls = struct.unpack_from(
        "<6I", fixed)

    def four(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings, table = {}, None
    for block, _value, _text, block_start, block_end in _children(resource, start, end):
        if block != "StringFileInfo":
            continue
        for name, _value, _text, table_start, table_end in _children(resource, block_start,
                                                                       block_end):
            table = name
            strings = {key: text for key, _v, text, _s, _e in
                       _children(resource, table_start, table_end)}
            break
    return VersionInfo(four(file_ms, file_ls), four(product_ms, product_ls), strings, table)


def without_signature(data):
    """A PE file's bytes apart from an Authenticode signature: without the
    certificate table (always last), its directory entry and the checksum,
    which signing fills in."""
    headers = _Headers(data)
    offset, size = headers.directory(DIRECTORY_SECURITY)  # a file offset
    out = bytearray(data[:offset] if size else data)
    struct.pack_into("<I", out, headers.checksum, 0)
    struct.pack_into("<II", out, headers.directories + 8 * DIRECTORY_SECURITY, 0, 0)
    return bytes(out)
