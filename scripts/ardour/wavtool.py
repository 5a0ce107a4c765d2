#!/usr/bin/env python3
"""Float WAV helpers for the Ardour round trip.
  wavtool.py join LEFT.wav RIGHT.wav OUT.wav   two mono float WAVs into one stereo float WAV
  wavtool.py compare A.wav B.wav TOLERANCE      largest sample difference; exit 1 above TOLERANCE
"""
import array
import struct
import sys


def read(path):
    data = open(path, 'rb').read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        sys.exit(f'{path}: not a WAV file')
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid = data[pos:pos + 4]
        size = struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b'fmt ':
            fmt = struct.unpack('<HHIIHH', body[:16])
        elif cid == b'data':
            samples = array.array('f')
            samples.frombytes(body[:len(body) // 4 * 4])
        pos += 8 + size + (size & 1)
    tag = fmt[0] if fmt[0] != 0xFFFE else 3
    if tag != 3 or fmt[5] != 32:
        sys.exit(f'{path}: not 32-bit float ({fmt})')
    return fmt[1], fmt[2], samples


def write(path, channels, rate, samples):
    body = samples.tobytes()
    header = b'RIFF' + struct.pack('<I', 36 + len(body)) + b'WAVE'
    header += b'fmt ' + struct.pack('<IHHIIHH', 16, 3, channels, rate, rate * 4 * channels, 4 * channels, 32)
    open(path, 'wb').write(header + b'data' + struct.pack('<I', len(body)) + body)


def main():
    if sys.argv[1] == 'join':
        _, rate, left = read(sys.argv[2])
        _, _, right = read(sys.argv[3])
        out = array.array('f', [0.0]) * (2 * len(left))
        out[0::2] = left
        out[1::2] = right
        write(sys.argv[4], 2, rate, out)
    elif sys.argv[1] == 'compare':
        ca, _, a = read(sys.argv[2])
        cb, _, b = read(sys.argv[3])
        tolerance = float(sys.argv[4])
        n = min(len(a), len(b))
        worst, at = 0.0, 0
        for i in range(n):
            d = abs(a[i] - b[i])
            if d > worst:
                worst, at = d, i
        peak = max(abs(x) for x in b[:n])
        print(f'compare: {n // cb} frames, largest difference {worst:.3g} at frame {at // cb} (peak {peak:.3f})')
        if ca != cb or abs(len(a) - len(b)) > 0 or worst > tolerance:
            print(f'FAILED: channels {ca}/{cb}, lengths {len(a)}/{len(b)}')
            sys.exit(1)


main()
