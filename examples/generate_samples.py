import random, datetime
random.seed(1996)
hosts = ["NIFTY-Serve", "PC-VAN", "ASCII-NET", "Road-4 BBS", "Peoplenet"]
def calls(year, month, heavy):
    out = []
    days = 19 if (year, month) == (2026, 12) else 28
    n = random.randint(14, 22) if heavy else random.randint(6, 12)
    for _ in range(n):
        d = random.randint(1, days)
        r = random.random()
        if heavy and r < 0.75:
            h = random.choice([23, 23, 0, 1, 2, 6, 7]); m = random.randint(0, 59); s = random.randint(0, 59)
            dur = random.randint(15*60, 110*60)
        elif r < 0.5:
            h = random.choice([22, 22, 7]); m = random.randint(20, 59); s = random.randint(0, 59)
            dur = random.randint(10*60, 70*60)
        else:
            h = random.randint(9, 21); m = random.randint(0, 59); s = random.randint(0, 59)
            dur = random.randint(3*60, 40*60)
        out.append((datetime.datetime(year, month, d, h, m, s), dur, random.choice(hosts)))
    out.sort()
    return out
def hms(sec):
    return "%02d:%02d:%02d" % (sec // 3600, sec // 60 % 60, sec % 60)
months = [(2026, m) for m in range(1, 13)]
heavy = {(2026,1):0,(2026,2):1,(2026,3):0,(2026,4):1,(2026,5):1,(2026,6):0,(2026,7):1,(2026,8):1,(2026,9):0,(2026,10):1,(2026,11):0,(2026,12):1}
# WTERM.TEL (date, start, duration): Jan-Apr; KT.TEL (KmTerm): May-Aug; PHONE.TXT (start, end): Sep-Dec;
w = ["; WTERM 通信料金記録\r\n", "\r\n"]
k = ["KmTerm 料金ファイル\r\n"]
p = ["#  ホスト名                   日付         開始時刻   終了時刻\r\n"]
for (y, mo) in months:
    for t, dur, host in calls(y, mo, heavy[(y, mo)]):
        st = t.hour*3600 + t.minute*60 + t.second
        if mo <= 4:
            w.append("%04d/%02d/%02d  %s   %s  %4d  : %s\r\n" % (y, mo, t.day, hms(st), hms(dur), (dur + 179)//180, host))
        elif mo <= 8:
            wd = ["Mon","Tue","Wed","Thu","Fri","Sat","Sun"][t.weekday()]
            k.append("%02d/%02d/%02d %s  %s   %s  %s\r\n" % (y % 100, mo, t.day, wd, hms(st), hms(dur), host))
        else:
            end = (st + dur) % 86400
            p.append("%-28s%04d/%02d/%02d     %s  %s\r\n" % (host, y, mo, t.day, hms(st), hms(end)))
    if mo <= 4: w.append("          ---- %d月 合計 ----\r\n" % mo)
open("WTERM.TEL","w",encoding="cp932",newline="").write("".join(w))
open("KT.TEL","w",encoding="cp932",newline="").write("".join(k))
open("PHONE.TXT","w",encoding="cp932",newline="").write("".join(p))
