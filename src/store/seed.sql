-- Built-in sources: public Chinese-language news feeds, updated by default and
-- protected from deletion.
INSERT INTO rssid (bt, lj, gx, bs) VALUES
    ('中国新闻网 即时新闻', 'https://www.chinanews.com.cn/rss/scroll-news.xml', -1, -1),
    ('人民网 时政', 'http://www.people.com.cn/rss/politics.xml', -1, -1),
    ('BBC 中文网', 'https://feeds.bbci.co.uk/zhongwen/simp/rss.xml', -1, -1),
    ('纽约时报中文网', 'https://cn.nytimes.com/rss/', -1, -1),
    ('法国国际广播电台 中文', 'https://www.rfi.fr/cn/rss', -1, -1),
    ('36氪', 'https://36kr.com/feed', -1, -1),
    ('少数派', 'https://sspai.com/feed', -1, -1);

-- yc: hide the main window at start (off); gb: closing hides to the tray (on).
INSERT INTO csb (csm, cs) VALUES ('yc', 0), ('gb', -1);
