' Drives the control late-bound, as any script host would.
Option Explicit
Dim g, h, x
Set g = WScript.CreateObject("Tavrino.TavrinoGadget")
WScript.Echo "urls " & g.FeedURLs
g.FeedRefreshRate = 45
g.DelayBetweenFeeds = 7
g.SpeechSpeed = -10
WScript.Echo "numbers " & g.FeedRefreshRate & " " & g.DelayBetweenFeeds & " " & g.SpeechSpeed
g.FeedURLs = "http://127.0.0.1:1/a URL http://127.0.0.1:1/b URL "
WScript.Echo "urls " & g.FeedURLs
Set h = WScript.CreateObject("Tavrino.TavrinoGadget.1")
h.FeedURLs = ""
WScript.Echo "default " & h.FeedURLs
h.FeedRefreshRate = 35792
h.DelayBetweenFeeds = -3
WScript.Echo "wrapped " & h.FeedRefreshRate & " " & h.DelayBetweenFeeds
On Error Resume Next
h.NoSuchMember = 1
WScript.Echo "put missing " & Err.Number
Err.Clear
x = h.AlsoMissing
WScript.Echo "get missing " & Err.Number
Err.Clear
h.SpeechSpeed = "fast"
WScript.Echo "wrong type " & Err.Number
On Error GoTo 0
Set g = Nothing
Set h = Nothing
WScript.Echo "done"
