' Every member of the control's interface, late-bound: puts what can be
' put, then reads each member back, one line a member.
Option Explicit
Dim g
Set g = WScript.CreateObject("Tavrino.TavrinoGadget")
g.FeedURLs = WScript.Arguments(0)
g.FeedRefreshRate = 7
g.DelayBetweenFeeds = 3
g.SpeechSpeed = -2
g.PauseWhilePointing = True
g.Shows = 1
g.SourceAndAge = True
g.NewestFirst = True
g.RunPerFeed = 5
g.MaxAgeDays = 14
g.Continuous = True
WScript.Echo "FeedURLs " & g.FeedURLs
WScript.Echo "FeedRefreshRate " & g.FeedRefreshRate
WScript.Echo "DelayBetweenFeeds " & g.DelayBetweenFeeds
WScript.Echo "SpeechSpeed " & g.SpeechSpeed
WScript.Echo "FeedCount " & g.FeedCount
WScript.Echo "FeedAddress " & g.FeedAddress(0)
WScript.Echo "FeedOutcome " & TypeName(g.FeedOutcome(0))
WScript.Echo "FeedTime " & TypeName(g.FeedTime(0))
WScript.Echo "FeedMessageCount " & TypeName(g.FeedMessageCount(0))
WScript.Echo "PauseWhilePointing " & g.PauseWhilePointing
WScript.Echo "Shows " & g.Shows
WScript.Echo "SourceAndAge " & g.SourceAndAge
WScript.Echo "NewestFirst " & g.NewestFirst
WScript.Echo "RunPerFeed " & g.RunPerFeed
WScript.Echo "MaxAgeDays " & g.MaxAgeDays
WScript.Echo "Continuous " & g.Continuous
Set g = Nothing
