"""A speech server for Orca that speaks nothing: Orca still logs all it would say, and needs no
sound device (speech-dispatcher with no sound card keeps Orca waiting). Orca writes its debug log
through a buffer; each utterance flushes it, so the log says at once what was spoken.

scripts/screen-reader-check names it as Orca's speech server factory, with this folder on
PYTHONPATH.
"""

from orca import debug, speechserver


def _flush():
    if debug.debugFile:
        debug.debugFile.flush()


class SpeechServer(speechserver.SpeechServer):
    _active = None

    @staticmethod
    def getFactoryName():
        return "Silent"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._active is None:
            SpeechServer._active = SpeechServer()
        return SpeechServer._active

    @staticmethod
    def shutdownActiveServers():
        SpeechServer._active = None

    def getInfo(self):
        return ["Silent", "silent"]

    def getVoiceFamilies(self):
        return []

    def speak(self, text=None, acss=None, interrupt=True):
        _flush()

    def speakCharacter(self, character, acss=None):
        _flush()

    def speakKeyEvent(self, event, acss=None):
        _flush()
