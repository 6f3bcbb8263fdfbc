' Creates the installed gadget by its ProgID, as any script client would.
Option Explicit
Dim g
Set g = WScript.CreateObject("Tavrino.TavrinoGadget")
WScript.Echo "created: refresh " & g.FeedRefreshRate & ", speed " & g.SpeechSpeed
