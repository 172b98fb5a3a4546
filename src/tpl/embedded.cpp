// The built-in shortcodes and templates every registry starts with, under
// "_internal/": embedded media and links for content, and the feed, the
// sitemap and page-head snippets for layouts.
#include "helpers/website.h"
#include "notewarden/notewarden.h"
#include "tpl/tpl.h"

namespace vorn::tpl {

namespace {

// The frame of an embedded video fills its box unless the box has a class.
constexpr std::string_view kVideoBox =
    "position: relative; padding-bottom: 56.25%; padding-top: 30px; height: 0; overflow: hidden;";
// The frame is taken out of the flow and stretched over the box, whose relative position anchors
// it, so the two styles belong together. The box has height 0 and gets its size from padding:
// 56.25% is 9/16, so in a column 800px wide the bottom padding gives 450px and the top padding
// 30px more.
constexpr std::string_view kVideoFrame =
    "position: absolute; top: 0; left: 0; width: 100%; height: 100%;";

// A video player in its box: named parameters "id" and "class", or the id
// and the class by position.
std::string VideoShortcode(std::string_view player, std::string_view frame_extra) {
  // The views become strings because the joining below uses operator+, which needs a std::string
  // on one side of the first sum.
  std::string box(kVideoBox), frame(kVideoFrame), extra(frame_extra), src(player);
  // The branch is taken when the shortcode is rendered, not here: this function just writes both
  // forms into one template text. The positional form counts its parameters instead of asking for
  // the second one. With "abc" alone, box and frame get their inline styles and the source ends in
  // "abc"; with "abc wide", the box gets the class "wide" and both inline styles are left out, so
  // the site's own style sheet decides the size.
  return "{{ if .IsNamedParams }}"
         "<div {{ with .Get \"class\" }}class=\"{{ . }}\"{{ else }}style=\"" +
         box +
         "\"{{ end }}>\n"
         "  <iframe src=\"" +
         src + "{{ .Get \"id\" }}\" {{ if not (.Get \"class\") }}style=\"" + frame +
         "\" {{ end }}" + extra +
         "></iframe>\n"
         "</div>"
         "{{ else }}"
         "<div {{ if eq (len .Params) 2 }}class=\"{{ .Get 1 }}\"{{ else }}style=\"" +
         box +
         "\"{{ end }}>\n"
         "  <iframe src=\"" +
         src + "{{ .Get 0 }}\" {{ if eq (len .Params) 1 }}style=\"" + frame + "\" {{ end }}" +
         extra +
         "></iframe>\n"
         "</div>"
         "{{ end }}";
}

// The link is opened and closed by two separate tests, because a "with" around the image would
// rebind the dot and .Get would no longer reach the shortcode. The alternative text falls back to
// the caption, and the caption block appears when at least one of title, caption and attr is set.
// The dashes inside the braces trim the white space before or after an action, so absent parts
// leave no blank lines.
constexpr std::string_view kFigure = R"(<figure{{ with .Get "class" }} class="{{ . }}"{{ end }}>
  {{- with .Get "link" }}<a href="{{ . }}">{{ end }}
  <img src="{{ .Get "src" }}"{{ if or (.Get "alt") (.Get "caption") }} alt="{{ with .Get "alt" }}{{ . }}{{ else }}{{ .Get "caption" }}{{ end }}"{{ end }}{{ with .Get "width" }} width="{{ . }}"{{ end }} />
  {{- if .Get "link" }}</a>{{ end }}
  {{- if or (.Get "title") (.Get "caption") (.Get "attr") }}
  <figcaption>
    {{- if isset .Params "title" }}
    <h4>{{ .Get "title" }}</h4>
    {{- end }}
    {{- if or (.Get "caption") (.Get "attr") }}
    <p>
      {{- .Get "caption" }}
      {{- with .Get "attrlink" }} <a href="{{ . }}">{{ end }}
      {{- .Get "attr" }}
      {{- if .Get "attrlink" }}</a>{{ end -}}
    </p>
    {{- end }}
  </figcaption>
  {{- end }}
</figure>)";

// The template function highlight takes exactly three arguments, so the third is written out even
// when the shortcode has no options. Two parameters such as "go" and an options text are passed on
// in that order, after the inner text.
constexpr std::string_view kHighlight =
    R"({{ if eq (len .Params) 2 }}{{ highlight .Inner (.Get 0) (.Get 1) }}{{ else }}{{ highlight .Inner (.Get 0) "" }}{{ end }})";

// The deck's id is the first positional parameter. The script address has no scheme, so the
// browser uses that of the surrounding page.
constexpr std::string_view kSpeakerdeck =
    R"(<script async class="speakerdeck-embed" data-id="{{ index .Params 0 }}" data-ratio="1.33333333333333" src="//speakerdeck.com/assets/embed.js"></script>)";

// Needs two positional parameters, the account and then the gist's id: "user 42" asks for the path
// user/42.js.
constexpr std::string_view kGist =
    R"(<script src="//gist.github.com/{{ index .Params 0 }}/{{ index .Params 1 }}.js"></script>)";

// Rendering this shortcode makes a request for the tweet's JSON description. Its html field is
// already markup, so it goes through safeHTML; as a plain text it would be escaped and show up as
// visible tags.
constexpr std::string_view kTweet =
    R"({{ (getJSON "https://api.twitter.com/1/statuses/oembed.json?id=" (index .Params 0)).html | safeHTML }})";

// The feed date: RFC 1123 with a numeric zone. Dates in the text of the
// feed and the sitemap are marked safe, so the sign of the offset stays a
// "+" there instead of a character reference.
#define VORN_FEED_DATE "\"Mon, 02 Jan 2006 15:04:05 -0700\""
// The ISO 8601 form.
#define VORN_ISO_DATE "\"2006-01-02T15:04:05-07:00\""

// Built by a function because the website's address is joined in at run time. The date layouts are
// macros, not constants, so that the preprocessor can set them between two raw literals, which the
// compiler then joins; their inner quotes make the layout a text argument of Format. Inside "with
// .Site.Author.email" the dot is the address, so the author's name is reached through $. The feed
// holds at most 15 pages, and the content is escaped to travel as text within the XML element.
std::string RSS() {
  return R"(<rss version="2.0" xmlns:atom="http://www.w3.org/2005/Atom">
  <channel>
    <title>{{ with .Title }}{{ . }} on {{ end }}{{ .Site.Title }}</title>
    <link>{{ .Permalink }}</link>
    <description>Recent content {{ with .Title }}in {{ . }} {{ end }}on {{ .Site.Title }}</description>
    <generator>Vorn -- )" +
         std::string(helpers::kVornWebsite) + R"(</generator>
    {{- with .Site.LanguageCode }}
    <language>{{ . }}</language>
    {{- end }}
    {{- with .Site.Author.email }}
    <managingEditor>{{ . }}{{ with $.Site.Author.name }} ({{ . }}){{ end }}</managingEditor>
    <webMaster>{{ . }}{{ with $.Site.Author.name }} ({{ . }}){{ end }}</webMaster>
    {{- end }}
    {{- with .Site.Copyright }}
    <copyright>{{ . }}</copyright>
    {{- end }}
    {{- if not .Date.IsZero }}
    <lastBuildDate>{{ .Date.Format )" VORN_FEED_DATE R"( | safeHTML }}</lastBuildDate>
    {{- end }}
    <atom:link href="{{ .URL }}" rel="self" type="application/rss+xml" />
    {{- range first 15 .Data.Pages }}
    <item>
      <title>{{ .Title }}</title>
      <link>{{ .Permalink }}</link>
      <pubDate>{{ .Date.Format )" VORN_FEED_DATE R"( | safeHTML }}</pubDate>
      {{- with .Site.Author.email }}
      <author>{{ . }}{{ with $.Site.Author.name }} ({{ . }}){{ end }}</author>
      {{- end }}
      <guid>{{ .Permalink }}</guid>
      <description>{{ .Content | html }}</description>
    </item>
    {{- end }}
  </channel>
</rss>)";
}

// Zero dates and unset change frequencies leave their elements out. The priority is tested with ge
// instead of "with", because "with" would also drop a priority of 0: here 0 and 0.5 are written,
// and a negative one such as -1 is left out.
constexpr std::string_view kSitemap =
    R"(<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">
  {{- range .Data.Pages }}
  <url>
    <loc>{{ .Permalink }}</loc>
    {{- if not .Lastmod.IsZero }}
    <lastmod>{{ .Lastmod.Format )" VORN_ISO_DATE R"( | safeHTML }}</lastmod>
    {{- end }}
    {{- with .Sitemap.ChangeFreq }}
    <changefreq>{{ . }}</changefreq>
    {{- end }}
    {{- if ge .Sitemap.Priority 0.0 }}
    <priority>{{ .Sitemap.Priority }}</priority>
    {{- end }}
  </url>
  {{- end }}
</urlset>)";

// The paginator is kept in $pag because the dot becomes the single pager inside the range, and the
// eq there compares that pager with the current one to mark it active. A single page gives no
// list. The addresses of the previous and next pager are read behind HasPrev and HasNext, so on
// page 1 of 3 the "Previous" entry is disabled and its link has no target.
constexpr std::string_view kPagination = R"({{ $pag := .Paginator }}
{{- if gt $pag.TotalPages 1 }}
<ul class="pagination">
  <li><a href="{{ $pag.First.URL }}" aria-label="First"><span aria-hidden="true">&laquo;</span></a></li>
  <li{{ if not $pag.HasPrev }} class="disabled"{{ end }}><a href="{{ if $pag.HasPrev }}{{ $pag.Prev.URL }}{{ end }}" aria-label="Previous"><span aria-hidden="true">&lsaquo;</span></a></li>
  {{- range $pag.Pagers }}
  <li{{ if eq . $pag }} class="active"{{ end }}><a href="{{ .URL }}">{{ .PageNumber }}</a></li>
  {{- end }}
  <li{{ if not $pag.HasNext }} class="disabled"{{ end }}><a href="{{ if $pag.HasNext }}{{ $pag.Next.URL }}{{ end }}" aria-label="Next"><span aria-hidden="true">&rsaquo;</span></a></li>
  <li><a href="{{ $pag.Last.URL }}" aria-label="Last"><span aria-hidden="true">&raquo;</span></a></li>
</ul>
{{- end }})";

// Without a shortname nothing is written. Inside the "with" the dot is that shortname, so page
// values are reached through $. The identifier, title and address each take the page's own
// parameter first and otherwise the permalink or title. The variables must be set before the
// loader function runs, since it builds the script address from disqus_shortname.
constexpr std::string_view kDisqus =
    R"({{ with .Site.DisqusShortname }}<div id="disqus_thread"></div>
<script type="text/javascript">
  var disqus_shortname = '{{ . }}';
  var disqus_identifier = '{{ with $.GetParam "disqus_identifier" }}{{ . }}{{ else }}{{ $.Permalink }}{{ end }}';
  var disqus_title = '{{ with $.GetParam "disqus_title" }}{{ . }}{{ else }}{{ $.Title }}{{ end }}';
  var disqus_url = '{{ with $.GetParam "disqus_url" }}{{ . | html }}{{ else }}{{ $.Permalink }}{{ end }}';
  (function() {
    var dsq = document.createElement('script'); dsq.type = 'text/javascript'; dsq.async = true;
    dsq.src = '//' + disqus_shortname + '.disqus.com/embed.js';
    (document.getElementsByTagName('head')[0] || document.getElementsByTagName('body')[0]).appendChild(dsq);
  })();
</script>
<noscript>The comments need JavaScript: please turn it on to read them.</noscript>
<a href="https://disqus.com" class="dsq-brlink">Comments by <span class="logo-disqus">Disqus</span></a>
{{- end }})";

// The description falls back from the page's own to its summary, or for other kinds of page to the
// site's description. $permalink and $series are saved before the nested ranges, where the dot is
// first a series name and then another page. The page itself is skipped among the related ones,
// but after the cut to six: if it is one of the first six pages of a series, that series gives
// five links.
constexpr std::string_view kOpenGraph = R"(<meta property="og:title" content="{{ .Title }}" />
<meta property="og:description" content="{{ with .Description }}{{ . }}{{ else }}{{ if .IsPage }}{{ .Summary }}{{ else }}{{ with .Site.Params.description }}{{ . }}{{ end }}{{ end }}{{ end }}" />
<meta property="og:type" content="{{ if .IsPage }}article{{ else }}website{{ end }}" />
<meta property="og:url" content="{{ .Permalink }}" />
{{- with .Params.images }}{{ range first 6 . }}
<meta property="og:image" content="{{ . | absURL }}" />
{{- end }}{{ end }}
{{- if not .Date.IsZero }}
<meta property="og:updated_time" content="{{ .Date.Format )" VORN_ISO_DATE R"( }}" />
{{- end }}
{{- with .Params.audio }}
<meta property="og:audio" content="{{ . }}" />
{{- end }}
{{- with .Params.locale }}
<meta property="og:locale" content="{{ . }}" />
{{- end }}
{{- with .Site.Params.title }}
<meta property="og:site_name" content="{{ . }}" />
{{- end }}
{{- with .Params.videos }}{{ range . }}
<meta property="og:video" content="{{ . | absURL }}" />
{{- end }}{{ end }}
{{- $permalink := .Permalink }}{{ $series := .Site.Taxonomies.series }}
{{- with .Params.series }}{{ range $name := . }}{{ with $series }}{{ with index . $name }}{{ range first 6 .Pages }}{{ if ne .Permalink $permalink }}
<meta property="og:see_also" content="{{ .Permalink }}" />
{{- end }}{{ end }}{{ end }}{{ end }}{{ end }}{{ end }}
{{- if .IsPage }}
{{- range .Site.Authors }}{{ with .Social.facebook }}
<meta property="article:author" content="https://www.facebook.com/{{ . }}" />
{{- end }}{{ end }}
{{- with .Site.Social.facebook }}
<meta property="article:publisher" content="https://www.facebook.com/{{ . }}" />
{{- end }}
<meta property="article:published_time" content="{{ .PublishDate }}" />
<meta property="article:modified_time" content="{{ .Date }}" />
<meta property="article:section" content="{{ .Section }}" />
{{- with .Params.tags }}{{ range first 6 . }}
<meta property="article:tag" content="{{ . }}" />
{{- end }}{{ end }}
{{- end }}
{{- with .Site.Social.facebook_admin }}
<meta property="fb:admins" content="{{ . }}" />
{{- end }})";

// Cards are written for content pages and not for lists. Having images selects the large card; the
// "with" also keeps index from being asked for item 0 of an empty list. The creator lines come
// from all the site's authors that have a Twitter name.
constexpr std::string_view kTwitterCards = R"({{ if .IsPage }}
{{- with .Params.images }}
<meta name="twitter:card" content="summary_large_image" />
<meta name="twitter:image:src" content="{{ index . 0 | absURL }}" />
{{- else }}
<meta name="twitter:card" content="summary" />
{{- end }}
<meta name="twitter:title" content="{{ .Title }}" />
<meta name="twitter:description" content="{{ with .Description }}{{ . }}{{ else }}{{ .Summary }}{{ end }}" />
{{- with .Site.Social.twitter }}
<meta name="twitter:site" content="@{{ . }}" />
{{- end }}
{{- with .Site.Social.twitter_domain }}
<meta name="twitter:domain" content="{{ . }}" />
{{- end }}
{{- range .Site.Authors }}{{ with .Social.twitter }}
<meta name="twitter:creator" content="@{{ . }}" />
{{- end }}{{ end }}
{{- end }})";

// The comma stands before a keyword and is skipped when the index $i is 0, which counts as false:
// the keywords a, b and c give "a,b,c". At most ten are written.
constexpr std::string_view kGoogleNews = R"({{ if .IsPage }}{{ with .Params.news_keywords }}
<meta name="news_keywords" content="{{ range $i, $kw := first 10 . }}{{ if $i }},{{ end }}{{ $kw }}{{ end }}" />
{{- end }}{{ end }})";

// Descriptions fall back as in kOpenGraph. Zero dates are left out, since formatting them would
// print a date in year 1. The keywords come from the terms of all the site's taxonomies, not from
// the page's parameters, and a comma follows each term: "go" and "web" give "go,web,".
constexpr std::string_view kSchema =
    R"({{ with .Site.Social.GooglePlus }}<link rel="publisher" href="{{ . }}" />
{{ end -}}
<meta itemprop="name" content="{{ .Title }}" />
<meta itemprop="description" content="{{ with .Description }}{{ . }}{{ else }}{{ if .IsPage }}{{ .Summary }}{{ else }}{{ with .Site.Params.description }}{{ . }}{{ end }}{{ end }}{{ end }}" />
{{- if .IsPage }}
{{- if not .PublishDate.IsZero }}
<meta itemprop="datePublished" content="{{ .PublishDate.Format )" VORN_ISO_DATE R"( }}" />
{{- end }}
{{- if not .Date.IsZero }}
<meta itemprop="dateModified" content="{{ .Date.Format )" VORN_ISO_DATE R"( }}" />
{{- end }}
<meta itemprop="wordCount" content="{{ .WordCount }}" />
{{- with .Params.images }}{{ range first 6 . }}
<meta itemprop="image" content="{{ . | absURL }}" />
{{- end }}{{ end }}
<meta itemprop="keywords" content="{{ range $plural, $terms := .Site.Taxonomies }}{{ range $term, $pages := $terms }}{{ $term }},{{ end }}{{ end }}" />
{{- end }})";

// Written when the site has a tracking id, which the dot holds inside the "with". The first
// statement defines a ga function that queues calls until the script has loaded, so the two calls
// can follow at once; create must come before send, which reports through the tracker it made.
constexpr std::string_view kGoogleAnalytics = R"({{ with .Site.GoogleAnalytics }}<script>
(function(i,s,o,g,r,a,m){i['GoogleAnalyticsObject']=r;i[r]=i[r]||function(){
(i[r].q=i[r].q||[]).push(arguments)},i[r].l=1*new Date();a=s.createElement(o),
m=s.getElementsByTagName(o)[0];a.async=1;a.src=g;m.parentNode.insertBefore(a,m)
})(window,document,'script','//www.google-analytics.com/analytics.js','ga');
ga('create', '{{ . }}', 'auto');
ga('send', 'pageview');
</script>
{{- end }})";

#undef VORN_FEED_DATE
#undef VORN_ISO_DATE

// Logs the error under the built-in's name and returns, so the loops that call it go on and one
// text that fails does not keep the rest from being added.
void Must(const Error& err, std::string_view name) {
  // The built-in texts are part of the program; a failure is a fault here.
  if (err) notewarden::ERROR.Printf("built-in template %s: %s", std::string(name), err);
}

}  // namespace

// Shortcodes and templates go through different registration calls, so a new built-in belongs in
// the table that matches its use.
void HTMLTemplateSet::LoadEmbedded() {
  EmbedShortcodes();
  EmbedTemplates();
}

// The table's text is an owning string, because VideoShortcode returns a new string that no longer
// exists once the table is built.
void HTMLTemplateSet::EmbedShortcodes() {
  struct Shortcode {
    const char* name;
    std::string text;
  };
  // In the first two entries the pipe supplies the last argument, so "ref .Page" receives the page
  // first and then the target, the order in which ref and relref are declared in the function
  // table.
  const Shortcode shortcodes[] = {
      {"ref.html", "{{ .Get 0 | ref .Page }}"},
      {"relref.html", "{{ .Get 0 | relref .Page }}"},
      {"highlight.html", std::string(kHighlight)},
      {"test.html", "This is a simple Test"},
      {"figure.html", std::string(kFigure)},
      {"speakerdeck.html", std::string(kSpeakerdeck)},
      {"youtube.html",
       VideoShortcode("//www.youtube.com/embed/", "allowfullscreen frameborder=\"0\"")},
      {"vimeo.html", VideoShortcode("//player.vimeo.com/video/",
                                    "webkitallowfullscreen mozallowfullscreen allowfullscreen")},
      {"gist.html", std::string(kGist)},
      {"tweet.html", std::string(kTweet)},
  };
  for (const Shortcode& s : shortcodes) Must(AddInternalShortcode(s.name, s.text), s.name);
}

// Works like EmbedShortcodes, with a prefix besides the name; the feed and the sitemap go under
// "_default".
void HTMLTemplateSet::EmbedTemplates() {
  struct Builtin {
    const char* prefix;
    const char* name;
    std::string text;
  };
  const Builtin builtins[] = {
      {"_default", "rss.xml", RSS()},
      {"_default", "sitemap.xml", std::string(kSitemap)},
      {"", "pagination.html", std::string(kPagination)},
      {"", "disqus.html", std::string(kDisqus)},
      {"", "opengraph.html", std::string(kOpenGraph)},
      {"", "twitter_cards.html", std::string(kTwitterCards)},
      {"", "google_news.html", std::string(kGoogleNews)},
      {"", "schema.html", std::string(kSchema)},
      {"", "google_analytics.html", std::string(kGoogleAnalytics)},
  };
  // The prefix takes part in the registration, but a failure is reported under the bare name.
  for (const Builtin& b : builtins) Must(AddInternalTemplate(b.prefix, b.name, b.text), b.name);
}

}  // namespace vorn::tpl
