"""Where the sound a player wrote lies in the tune it played, for the tests that seek or jump.

The WAV files are 16-bit stereo with a 44-byte header; `second` is a second's length in bytes.
"""


def samples(path):
    with open(path, 'rb') as wav:
        return wav.read()[44:]


def place(reference, piece):
    """Where `piece` first lies in `reference` on a whole frame, or -1."""
    found = reference.find(piece)
    while found >= 0 and found % 4:
        found = reference.find(piece, found + 1)
    return found


def skipped(written, reference, second):
    """How many bytes of the tune the player passed over: half a second of what was heard last
    (a quarter of a second before the end, which a stop may cut) lies that much later in the tune
    than its place in what was written. Checks first that the start is the decoder's."""
    assert written[:second] == reference[:second], "the start differs from the decoder's"
    end = len(written) - second // 4
    end -= end % 4
    found = place(reference, written[end - second // 2:end])
    assert found >= 0, "the last sound heard is not a part of the tune"
    skip = found - (end - second // 2)
    print("skipped %.2f s of %.2f s written" % (skip / second, len(written) / second))
    return skip
