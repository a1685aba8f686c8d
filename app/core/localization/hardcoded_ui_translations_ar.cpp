/*
 * Supplies the Arabic table as one constant text block, reached through the "ar" row in
 * hardcodedTranslationData(). hardcodedLanguageTable() reads it section by section, and
 * lookupFor() turns the rows into hashes keyed by the English column. A complete text is served
 * from the exact section; the templates are used only after a shared pattern has matched. The
 * returned view points into a string literal, so it is valid for the whole run and needs no owner.
 * Changing an English text elsewhere without changing its key here leaves that text untranslated
 * in Arabic.
 */
#include "core/localization/hardcoded_ui_text_data.h"

// Arabic texts of the hard-coded UI texts: "English<TAB>Arabic" for every fixed English
// text, then "English form<TAB>template" for every pattern row, {arg1} and {arg2} marking the groups.
std::string_view hardcodedTranslationData_ar()
{
    // Keys must match exactly, down to case, punctuation and the two spaces in "{arg1}  {arg2}
    // songs". A raw string keeps \n as a backslash and an n, so every entry stays on one line.
    // Exact rows also shield texts from broad patterns: without its own row, "View More Songs"
    // would fit "{arg1} Songs" with the group "View More". Templates may move the placeholder to
    // suit Arabic word order: "Jazz Hot Songs" uses the template for "{arg1} Hot Songs", which
    // puts "Jazz" at the end. Keep the placeholder names unchanged, since only {arg1} and {arg2}
    // are filled.
    return R"~~(# exact
Confirm	تأكيد
Cancel	إلغاء
Save	حفظ
Saving	جارٍ الحفظ
Done	تم
Retry	أعد المحاولة
Refresh	تحديث
Name A-Z	الاسم أ-ي
Name Z-A	الاسم ي-أ
Reload	إعادة التحميل
Streaming App Library	مكتبة تطبيقات البث
Loading streaming library...	جارٍ تحميل مكتبة البث...
No streaming library data	لا توجد بيانات لمكتبة البث
Streaming Platforms	منصات البث
Cloud Storage	التخزين السحابي
Video Apps	تطبيقات الفيديو
Failed to load streaming library	تعذّر تحميل مكتبة البث
Camera or microphone permission was not granted. Screen mirroring may be affected	لم يُمنح إذن الكاميرا أو الميكروفون. قد يتأثر النسخ المطابق للشاشة
Device not connected. Please connect a device and try again	الجهاز غير متصل. يُرجى توصيل جهاز والمحاولة مرة أخرى
Failed to send launch command. Please check the network connection	تعذّر إرسال أمر التشغيل. يُرجى التحقق من اتصال الشبكة
Search Again	البحث مرة أخرى
Clear	مسح
More	المزيد
Collapse	طيّ
Connect	اتصال
Manual Connect	اتصال يدوي
Manual Device	جهاز يدوي
Device Name (Optional)	اسم الجهاز (اختياري)
e.g. My Device	مثال: جهازي
IP Address	عنوان IP
Port	المنفذ
Please enter IP address	يُرجى إدخال عنوان IP
Please enter a valid port number (1-65535)	الرجاء إدخال رقم منفذ صالح (1-65535)
Remote Devices	الأجهزة البعيدة
Refresh devices	تحديث الأجهزة
Searching devices...	جارٍ البحث عن الأجهزة...
No controllable devices found	لم يتم العثور على أجهزة قابلة للتحكم
Make sure the remote control service is running on the device	تأكد من تشغيل خدمة التحكم عن بُعد على الجهاز
Make sure the device is on the same Wi-Fi network and remote control service is running	تأكد من أن الجهاز على شبكة Wi-Fi نفسها وأن خدمة التحكم عن بُعد قيد التشغيل
Connection Failed	فشل الاتصال
Connection Error	خطأ في الاتصال
Unable to connect to device	تعذّر الاتصال بالجهاز
Back	رجوع
Volume	مستوى الصوت
Menu	القائمة
Click to minimize/restore screen control	انقر لتصغير/استعادة التحكم في الشاشة
Add to Play Queue	إضافة إلى قائمة انتظار التشغيل
Add to Playlist	إضافة إلى قائمة التشغيل
Add to My Playlist	إضافة إلى قائمة التشغيل الخاصة بي
Add to Library	إضافة إلى المكتبة
View Song Details	عرض تفاصيل الأغنية
View Artist	عرض الفنان
View Album	عرض الألبوم
Favorite	إضافة إلى المفضلة
Unfavorite	إزالة من المفضلة
Follow	متابعة
Following	تتم المتابعة
Favorite Songs	الأغاني المفضلة
Favorite Artists	الفنانون المفضلون
Favorite Albums	الألبومات المفضلة
Recently Played	المشغَّلة مؤخرًا
Artist	الفنان
Album	الألبوم
Songs	الأغاني
Song Name	اسم الأغنية
Format	التنسيق
Path	المسار
Playlist	قائمة التشغيل
City Rankings	تصنيفات المدن
Artist Rankings	تصنيف الفنانين
Song Rankings	تصنيف الأغاني
Hot Songs Ranking	تصنيف الأغاني الرائجة
Hot Chart	القائمة الرائجة
Featured Albums	ألبومات مميزة
Featured Songs	أغانٍ مميزة
Weekly Top 100	أفضل 100 أسبوعيًا
Top Playlist Rankings	تصنيف قوائم التشغيل الرائجة
Top Album Rankings	تصنيف الألبومات الرائجة
Global	عالمي
Mainland China	البر الرئيسي للصين
Hong Kong	هونغ كونغ
South Korea	كوريا الجنوبية
Japan	اليابان
United States	الولايات المتحدة
United Kingdom	المملكة المتحدة
France	فرنسا
Germany	ألمانيا
Australia	أستراليا
Singapore	سنغافورة
Canada	كندا
Brazil	البرازيل
India	الهند
Mexico	المكسيك
Recently Added	المضافة مؤخرًا
Library	المكتبة
Subpage	صفحة فرعية
Home	الرئيسية
Rankings	التصنيفات
Genres	الأنواع
For You	مختارات لك
Featured Topics	موضوعات مميزة
New Releases	الإصدارات الجديدة
Hot Artists	الفنانون الرائجون
Categories	الفئات
Your Library	مكتبتك
Top Results	أفضل النتائج
Music Videos	فيديوهات موسيقية
Stations	المحطات
Content	المحتوى
Music	الموسيقى
♪	♪
Unknown Title	عنوان غير معروف
Unknown Track	مقطع غير معروف
Unknown Playlist	قائمة تشغيل غير معروفة
No tracks in this playlist	لا توجد مقاطع في قائمة التشغيل هذه
No search content	لا يوجد محتوى للبحث
Enter a keyword	أدخل كلمة مفتاحية
No search suggestions	لا توجد اقتراحات بحث
No search results	لا توجد نتائج بحث
No artist info	لا توجد معلومات عن الفنان
No album info	لا توجد معلومات عن الألبوم
Artist information is empty, unable to load details	معلومات الفنان فارغة، تعذّر تحميل التفاصيل
Album ID is empty, unable to load tracks	معرّف الألبوم فارغ، تعذّر تحميل المقاطع
Playlist ID is empty, unable to load tracks	معرّف قائمة التشغيل فارغ، تعذّر تحميل المقاطع
Apple Music returned empty data	أعاد Apple Music بيانات فارغة
Apple Music request timed out	انتهت مهلة طلب Apple Music
Music-User-Token is missing	Music-User-Token مفقود
Developer Token is missing	Developer Token مفقود
No tracks available to add	لا توجد مقاطع متاحة للإضافة
No playable tracks for this artist	لا توجد مقاطع قابلة للتشغيل لهذا الفنان
No tracks available to add for this artist	لا توجد مقاطع لهذا الفنان متاحة للإضافة
No playable tracks for this album	لا توجد مقاطع قابلة للتشغيل في هذا الألبوم
No tracks available to add for this album	لا توجد مقاطع من هذا الألبوم متاحة للإضافة
No playable tracks in this playlist	لا توجد مقاطع قابلة للتشغيل في قائمة التشغيل هذه
No tracks available to add in this playlist	لا توجد مقاطع من قائمة التشغيل هذه متاحة للإضافة
Added to My Playlist	تمت الإضافة إلى قائمة التشغيل الخاصة بي
Failed to add to My Playlist	تعذّرت الإضافة إلى قائمة التشغيل الخاصة بي
Added to Library	تمت الإضافة إلى المكتبة
Failed to add to Library	تعذّرت الإضافة إلى المكتبة
Added to play queue	تمت الإضافة إلى قائمة انتظار التشغيل
Failed to add to play queue	تعذّرت الإضافة إلى قائمة انتظار التشغيل
Playlist ID is empty, unable to add to library	معرّف قائمة التشغيل فارغ، تعذّرت الإضافة إلى المكتبة
Album ID is empty, unable to add to library	معرّف الألبوم فارغ، تعذّرت الإضافة إلى المكتبة
Artist ID is empty, unable to add to library	معرّف الفنان فارغ، تعذّرت الإضافة إلى المكتبة
Please configure Music-User-Token first	يُرجى تهيئة Music-User-Token أولاً
Configure the Developer Token in lib/applemusic/data/config/apple_music_local_config first	قم أولاً بتهيئة Developer Token في lib/applemusic/data/config/apple_music_local_config
Library search requires Music-User-Token. Configure it in lib/applemusic/data/config/apple_music_local_config first	يتطلب البحث في المكتبة Music-User-Token. قم بتهيئته أولاً في lib/applemusic/data/config/apple_music_local_config
Please configure WebDAV in the Files app first	يُرجى تهيئة WebDAV في تطبيق الملفات أولاً
Unnamed Category	فئة بلا اسم
Search History	سجل البحث
Recent Searches	عمليات البحث الأخيرة
Search	بحث
Log In	تسجيل الدخول
Verification Code	رمز التحقق
Get Code	الحصول على الرمز
Please enter phone number	يُرجى إدخال رقم الهاتف
Please enter a valid phone number	يُرجى إدخال رقم هاتف صالح
Please enter verification code	يُرجى إدخال رمز التحقق
Verification code sent	تم إرسال رمز التحقق
Failed to send verification code	تعذّر إرسال رمز التحقق
Login successful	تم تسجيل الدخول بنجاح
Login failed	فشل تسجيل الدخول
Tap to retry after configuration	انقر لإعادة المحاولة بعد التهيئة
Enter keywords to start searching	أدخل كلمات مفتاحية لبدء البحث
Artists, songs, albums, playlists	فنانون، أغانٍ، ألبومات، قوائم تشغيل
Artists, songs, playlists...	فنانون، أغانٍ، قوائم تشغيل...
View More Songs	عرض مزيد من الأغاني
View More Albums	عرض مزيد من الألبومات
View More Playlists	عرض مزيد من قوائم التشغيل
View More Artists	عرض مزيد من الفنانين
Unknown Artist	فنان غير معروف
Unknown Album	ألبوم غير معروف
Unknown Song	أغنية غير معروفة
Editor Picks	اختيارات المحررين
Selected Albums	ألبومات مختارة
Recommended Playlists	قوائم تشغيل موصى بها
Immersive Recommended Playlists	قوائم تشغيل غامرة موصى بها
No songs	لا توجد أغانٍ
No category content	لا يوجد محتوى في هذه الفئة
No music genres	لا توجد أنواع موسيقية
No recommendations	لا توجد توصيات
Hot New Albums	ألبومات جديدة رائجة
Hi-Res Exclusive	حصري Hi-Res
Master Quality	جودة الماستر
Ultra Master	ألترا ماستر
Master	ماستر
HD Surround	صوت محيطي عالي الدقة
High Quality	جودة عالية
Standard	قياسي
Dolby Atmos	Dolby Atmos
Spatial Audio	صوت مكاني
Lossless Quality	جودة بلا فقدان
Lossy Quality	جودة مع فقدان
Album Recommendations	ألبومات موصى بها
Burn-in Test Discs	أقراص اختبار التليين
Surround Immersive	صوت محيطي غامر
Hi-Fi Audio	صوت Hi-Fi
Recommended	موصى به
No tracks in this album	لا توجد مقاطع في هذا الألبوم
No songs in this album	لا توجد أغانٍ في هذا الألبوم
No songs for this artist	لا توجد أغانٍ لهذا الفنان
No content	لا يوجد محتوى
No albums	لا توجد ألبومات
No created playlists	لا توجد قوائم تشغيل منشأة
My playlists are empty	قوائم التشغيل الخاصة بي فارغة
Created Playlist	قائمة تشغيل منشأة
No playlists	لا توجد قوائم تشغيل
No filters	لا توجد عوامل تصفية
Loading filters...	جارٍ تحميل عوامل التصفية...
Album Filters	عوامل تصفية الألبوم
Filter >	تصفية >
Reset	إعادة تعيين
Hot Songs	الأغاني الرائجة
No hot songs	لا توجد أغانٍ رائجة
Artist Bio	نبذة عن الفنان
No artist introduction available	لا تتوفر نبذة عن الفنان
Artist Details	تفاصيل الفنان
Select Artist	اختيار الفنان
Already on artist details	أنت بالفعل في تفاصيل الفنان
Already on artist songs	أنت بالفعل في أغاني الفنان
Already on album details	أنت بالفعل في تفاصيل الألبوم
Album Details	تفاصيل الألبوم
Category Details	تفاصيل الفئة
My Playlist	قائمة التشغيل الخاصة بي
Failed to load favorite songs	تعذّر تحميل الأغاني المفضلة
Failed to load favorite artists	تعذّر تحميل الفنانين المفضلين
Failed to load favorite albums	تعذّر تحميل الألبومات المفضلة
Artist info missing, unable to play	معلومات الفنان مفقودة، تعذّر التشغيل
Artist info missing, unable to open	معلومات الفنان مفقودة، تعذّر الفتح
Artist info missing, unable to add	معلومات الفنان مفقودة، تعذّرت الإضافة
Song info missing, unable to play	معلومات الأغنية مفقودة، تعذّر التشغيل
Song info missing, unable to favorite	معلومات الأغنية مفقودة، تعذّرت الإضافة إلى المفضلة
Song info missing, unable to add	معلومات الأغنية مفقودة، تعذّرت الإضافة
Song info missing, unable to add to library	معلومات الأغنية مفقودة، تعذّرت الإضافة إلى المكتبة
Song info missing, unable to add to playlist	معلومات الأغنية مفقودة، تعذّرت الإضافة إلى قائمة التشغيل
Artist info error	خطأ في معلومات الفنان
Song info error	خطأ في معلومات الأغنية
Album info error	خطأ في معلومات الألبوم
Playlist info error	خطأ في معلومات قائمة التشغيل
Artist info unavailable	معلومات الفنان غير متاحة
Artist info is loading, please try again later	جارٍ تحميل معلومات الفنان، يُرجى المحاولة لاحقًا
Artist details are not connected yet	تفاصيل الفنان غير متصلة بعد
Album info unavailable	معلومات الألبوم غير متاحة
Album details are not connected yet	تفاصيل الألبوم غير متصلة بعد
Album info missing, unable to open	معلومات الألبوم مفقودة، تعذّر الفتح
Album info missing, unable to play	معلومات الألبوم مفقودة، تعذّر التشغيل
Album info missing, unable to add	معلومات الألبوم مفقودة، تعذّرت الإضافة
Album playback failed	فشل تشغيل الألبوم
Playlist info missing, unable to open	معلومات قائمة التشغيل مفقودة، تعذّر الفتح
Playlist info missing, unable to play	معلومات قائمة التشغيل مفقودة، تعذّر التشغيل
Playlist info missing, unable to add	معلومات قائمة التشغيل مفقودة، تعذّرت الإضافة
Banner content info missing, unable to open	معلومات البانر مفقودة، تعذّر الفتح
Content info missing, unable to open	معلومات المحتوى مفقودة، تعذّر الفتح
Play command sent	تم إرسال أمر التشغيل
Playlist added to play queue	تمت إضافة قائمة التشغيل إلى قائمة انتظار التشغيل
Album added to play queue	تمت إضافة الألبوم إلى قائمة انتظار التشغيل
Added to playlist	تمت الإضافة إلى قائمة التشغيل
Failed to add to playlist	تعذّرت الإضافة إلى قائمة التشغيل
Operation failed	فشلت العملية
Song playback failed	فشل تشغيل الأغنية
Failed to favorite album	تعذّرت إضافة الألبوم إلى المفضلة
Failed to unfavorite album	تعذّرت إزالة الألبوم من المفضلة
Failed to favorite playlist	تعذّرت إضافة قائمة التشغيل إلى المفضلة
Failed to unfavorite playlist	تعذّرت إزالة قائمة التشغيل من المفضلة
Failed to favorite artist	تعذّرت إضافة الفنان إلى المفضلة
Failed to unfavorite artist	تعذّرت إزالة الفنان من المفضلة
Favorited	في المفضلة
Adding folder	جارٍ إضافة المجلد
Folder added	تمت إضافة المجلد
Playing	جارٍ التشغيل
Failed to favorite	تعذّرت الإضافة إلى المفضلة
New Playlist	قائمة تشغيل جديدة
Enter playlist name	أدخل اسم قائمة التشغيل
Playlist created	تم إنشاء قائمة التشغيل
Playlist updated	تم تحديث قائمة التشغيل
Playlist deleted	تم حذف قائمة التشغيل
Unnamed Playlist	قائمة تشغيل بلا اسم
Switch Account >	تبديل الحساب >
Failed to log out of the current account	تعذّر تسجيل الخروج من الحساب الحالي
Enter username	أدخل اسم المستخدم
Username	اسم المستخدم
Avatar	الصورة الرمزية
Default Quality	الجودة الافتراضية
Edit Username	تعديل اسم المستخدم
Nickname updated	تم تحديث الاسم المستعار
Failed to update nickname	تعذّر تحديث الاسم المستعار
Nickname cannot be empty	لا يمكن أن يكون الاسم المستعار فارغًا
Avatar updated	تم تحديث الصورة الرمزية
Failed to update avatar	تعذّر تحديث الصورة الرمزية
Please sign in first	يُرجى تسجيل الدخول أولاً
Avatar image is empty	صورة الملف الشخصي فارغة
Failed to upload avatar	تعذّر رفع الصورة الرمزية
Unexpected avatar upload result	نتيجة غير متوقعة لرفع الصورة الرمزية
Avatar must be at least 100x100	يجب ألا تقل الصورة الرمزية عن 100x100
Unable to read avatar image	تعذّرت قراءة صورة الصورة الرمزية
Unable to parse avatar image	تعذّر تحليل صورة الصورة الرمزية
Avatar image cannot exceed 500 KB	لا يمكن أن تتجاوز الصورة الرمزية 500 KB
Failed to set default quality	تعذّر تعيين الجودة الافتراضية
Failed to load default quality	تعذّر تحميل الجودة الافتراضية
Native lossless DSD hardware decoding with more musical detail	فك ترميز DSD أصلي بلا فقدان عبر العتاد مع تفاصيل موسيقية أكثر
192 kHz Ultra Master	ألترا ماستر 192 kHz
High-precision sampling with professional reference sound	أخذ عينات عالي الدقة مع صوت مرجعي احترافي
96 kHz Master	ماستر 96 kHz
Precise decoding for authentic detail	فك ترميز دقيق لتفاصيل أصيلة
Lossless (FLAC)	بلا فقدان (FLAC)
Trial	تجربة
Massive high-quality music library	مكتبة موسيقى ضخمة عالية الجودة
Subscribe	اشترك
Renew	تجديد
No favorite songs	لا توجد أغانٍ مفضلة
No favorite artists	لا يوجد فنانون مفضلون
No recent playback	لا يوجد تشغيل حديث
Search failed. Please try again later	فشل البحث. يُرجى المحاولة لاحقًا
All	الكل
Lossless	بلا فقدان
Dolby	دولبي
Default Sort	الترتيب الافتراضي
Smart Sort	الترتيب الذكي
Publish Time	وقت النشر
Album Quality	جودة الألبوم
Popularity	الشعبية
Sort By	الترتيب حسب
Category info error	خطأ في معلومات الفئة
Invalid playlist ID	معرّف قائمة تشغيل غير صالح
Checkout	صفحة الدفع
Invalid checkout address	عنوان URL لصفحة الدفع غير صالح
Failed to open checkout	تعذّر فتح صفحة الدفع
Page load failed. Please try again later	فشل تحميل الصفحة. يُرجى المحاولة لاحقًا
No app found to handle this payment method	لم يتم العثور على تطبيق لمعالجة طريقة الدفع هذه
Please insert a disc on the device	يُرجى إدخال قرص في الجهاز
Device not connected	الجهاز غير متصل
Unable to get drive status	تعذّر الحصول على حالة محرك الأقراص
Drive status abnormal	حالة محرك الأقراص غير طبيعية
Locate current playback	الانتقال إلى التشغيل الحالي
Back to Device List	العودة إلى قائمة الأجهزة
Device Properties:	خصائص الجهاز:
Device not connected, please connect first	الجهاز غير متصل، يُرجى الاتصال أولاً
Device is not connected correctly, please check it	الجهاز غير متصل بشكل صحيح، يُرجى التحقق منه
Play failed, please check device connection	فشل التشغيل، يُرجى التحقق من اتصال الجهاز
Play failed. Please use screen mirroring on the device	فشل التشغيل. يُرجى استخدام النسخ المطابق للشاشة على الجهاز
Direct playback on this computer is not supported. Please operate on the device	التشغيل المباشر على هذا الكمبيوتر غير مدعوم. يُرجى التشغيل من الجهاز
Failed to get server list	تعذّر الحصول على قائمة الخوادم
Failed to get folder list	تعذّر الحصول على قائمة المجلدات
Kugou sign-in details are missing. Please set userid/token first	بيانات تسجيل الدخول إلى Kugou مفقودة. يُرجى تعيين userid/token أولاً
Removed from play queue	تمت الإزالة من قائمة انتظار التشغيل
Loading music list...	جارٍ تحميل قائمة الموسيقى...
Loading album list...	جارٍ تحميل قائمة الألبومات...
Loading artist list...	جارٍ تحميل قائمة الفنانين...
Load failed	فشل التحميل
Play All	تشغيل الكل
Play queue is empty\nAdd songs from the Music page	قائمة انتظار التشغيل فارغة\nأضف الأغاني من صفحة الموسيقى
Device not connected, unable to favorite album	الجهاز غير متصل، تعذّرت إضافة الألبوم إلى المفضلة
Device not connected, unable to favorite genre	الجهاز غير متصل، تعذّرت إضافة النوع إلى المفضلة
Favoriting album...	جارٍ إضافة الألبوم إلى المفضلة...
Favoriting genre...	جارٍ إضافة النوع إلى المفضلة...
Unfavoriting...	جارٍ الإزالة من المفضلة...
Failed to send favorite album command	تعذّر إرسال أمر إضافة الألبوم إلى المفضلة
Failed to send favorite genre command	تعذّر إرسال أمر إضافة النوع إلى المفضلة
DAC volume control failed	فشل التحكم في مستوى صوت DAC
DAC mute control failed	فشل كتم صوت DAC
DAC connection failed	فشل الاتصال بـ DAC
Please connect this computer to the network before connecting the DAC	يُرجى توصيل هذا الكمبيوتر بالشبكة قبل الاتصال بـ DAC
This computer and the DAC are not on the same network. Please configure the network again	هذا الكمبيوتر و DAC ليسا على الشبكة نفسها. يُرجى إعداد الشبكة مرة أخرى
Set Up Network Again	إعادة إعداد الشبكة
Not connected to Wi-Fi. Please turn on Wi-Fi and join the local network	غير متصل بشبكة Wi-Fi. يُرجى تشغيل Wi-Fi والانضمام إلى الشبكة المحلية
Could not get an IP address. Please check the Wi-Fi connection or restart the router	تعذّر الحصول على عنوان IP. يُرجى التحقق من اتصال Wi-Fi أو إعادة تشغيل الموجّه
Local network OK	الشبكة المحلية تعمل بشكل سليم
IP connectivity OK	اتصال IP سليم
Device IP unreachable (all attempts timed out). Please check:\n1. Whether the device is turned on\n2. Whether the device IP has changed\n3. The router's firewall settings	تعذّر الوصول إلى عنوان IP للجهاز (انتهت مهلة كل المحاولات). يُرجى التحقق من:\n1. أن الجهاز قيد التشغيل\n2. أن عنوان IP للجهاز لم يتغيّر\n3. إعدادات جدار الحماية في الموجّه
Port and protocol OK	المنفذ والبروتوكول سليمان
TCP connection refused. Possible causes:\n1. The device service has not started\n2. The device service crashed\n3. The port number is incorrect	رُفض اتصال TCP. الأسباب المحتملة:\n1. خدمة الجهاز لم تبدأ\n2. تعطّلت خدمة الجهاز\n3. رقم المنفذ غير صحيح
The DAC Bluetooth address is missing. Please set up the network again and reconnect	عنوان Bluetooth الخاص بـ DAC مفقود. يُرجى إعداد الشبكة مرة أخرى ثم إعادة الاتصال
The DAC is unreachable right now. Please make sure the phone and the device are on the same Wi-Fi and try again	تعذّر الوصول إلى DAC حاليًا. يُرجى التأكد من أن الهاتف والجهاز على شبكة Wi-Fi نفسها ثم إعادة المحاولة
The Wi-Fi password contains characters the device cannot receive	تحتوي كلمة مرور Wi-Fi على أحرف لا يستطيع الجهاز استقبالها
The DAC certificate has changed. Please set up the network again and reconnect	تغيّرت شهادة DAC. يُرجى إعداد الشبكة مرة أخرى ثم إعادة الاتصال
No data	لا توجد بيانات
Rename	إعادة التسمية
Network Status	حالة الشبكة
Bluetooth	بلوتوث
Device Info	معلومات الجهاز
Host Name	اسم المضيف
Connected	متصل
Reconnect	إعادة الاتصال
Bluetooth Name	اسم البلوتوث
Connection Status	حالة الاتصال
Network Connection	اتصال الشبكة
Network Name	اسم الشبكة
MAC Address	عنوان MAC
Signal Strength	قوة الإشارة
Firmware Version	إصدار البرنامج الثابت
Device Model	طراز الجهاز
Privacy Policy	سياسة الخصوصية
Scanned	تم المسح
Scanning	جارٍ المسح
Scan interrupted	توقف المسح
Scan failed	فشل المسح
Expired	منتهي الصلاحية
The play queue is still loading, please locate again shortly	لا تزال قائمة التشغيل قيد التحميل، حاول تحديد الموقع بعد قليل
The current song is not in the play queue	الأغنية الحالية ليست في قائمة التشغيل
Could not locate the current song, please try again later	تعذّر تحديد موقع الأغنية الحالية، حاول مرة أخرى لاحقًا
Removing Apple Music favorites from here is not supported yet	إزالة مفضلات Apple Music من هنا غير مدعومة بعد
Static	ثابت
AI lyric timestamps may be imprecise.\nWhen enabled, auto-scroll is disabled\nfor easier reading.	قد تكون الطوابع الزمنية لكلمات الأغاني المولَّدة بالذكاء الاصطناعي غير دقيقة.\nعند التفعيل يتوقف التمرير التلقائي\nلتسهيل قراءة النص.
Please connect a device first	يُرجى توصيل جهاز أولاً
Unable to get streaming app status right now	تعذّر الحصول على حالة تطبيق البث حاليًا
This favorites category is not supported	فئة المفضلة هذه غير مدعومة
Failed to load local favorites	تعذّر تحميل المفضلة المحلية
Failed to load playlists	تعذّر تحميل قوائم التشغيل
Failed to load albums	تعذّر تحميل الألبومات
Failed to load artists	تعذّر تحميل الفنانين
Invalid recently played pagination parameters	معلمات ترقيم الصفحات للمشغَّلة مؤخرًا غير صالحة
The recently played pagination cursor did not advance	لم يتقدم مؤشر ترقيم الصفحات للمشغَّلة مؤخرًا
Failed to load recently played items	تعذّر تحميل العناصر المشغَّلة مؤخرًا
Sign in to Apple Music on the device first	سجّل الدخول إلى Apple Music على الجهاز أولاً
Unable to verify Apple Music sign-in status right now	تعذّر التحقق من حالة تسجيل الدخول إلى Apple Music حاليًا
This Apple Music category is not supported	فئة Apple Music هذه غير مدعومة
NetEase Cloud Music is not supported in this version	NetEase Cloud Music غير مدعوم في هذا الإصدار
Unable to verify NetEase Cloud Music sign-in status right now	تعذّر التحقق من حالة تسجيل الدخول إلى NetEase Cloud Music حاليًا
Sign in to NetEase Cloud Music on the device first	سجّل الدخول إلى NetEase Cloud Music على الجهاز أولاً
Failed to check NetEase Cloud Music sign-in status	تعذّر التحقق من حالة تسجيل الدخول إلى NetEase Cloud Music
This NetEase Cloud Music category is not supported	فئة NetEase Cloud Music هذه غير مدعومة
Failed to load NetEase Cloud Music favorites	تعذّر تحميل مفضلة NetEase Cloud Music
KUGOU HiFi is not supported in this version	KUGOU HiFi غير مدعوم في هذا الإصدار
Sign in to KUGOU HiFi first	سجّل الدخول إلى KUGOU HiFi أولاً
This KUGOU HiFi category is not supported	فئة KUGOU HiFi هذه غير مدعومة
Your sign-in session has expired	انتهت صلاحية جلسة تسجيل الدخول
The current device does not support this feature	الجهاز الحالي لا يدعم هذه الميزة
Failed to check favorites status	تعذّر التحقق من حالة المفضلة
Failed to load more items	تعذّر تحميل مزيد من العناصر
Failed to load favorites	تعذّر تحميل المفضلة
Request timed out. Please try again	انتهت مهلة الطلب. يُرجى المحاولة مرة أخرى
Playback is currently unavailable	التشغيل غير متاح حاليًا
This item cannot be played right now	لا يمكن تشغيل هذا العنصر حاليًا
Playback failed. Please try again later	فشل التشغيل. يُرجى المحاولة لاحقًا
Invalid song information	معلومات الأغنية غير صالحة
Invalid song path	مسار الأغنية غير صالح
This song source is not supported	مصدر الأغنية هذا غير مدعوم
NetEase Cloud Music playback failed	فشل التشغيل في NetEase Cloud Music
Apple Music sign-in status check timed out	انتهت مهلة التحقق من تسجيل الدخول إلى Apple Music
Failed to check Apple Music sign-in status	تعذّر التحقق من حالة تسجيل الدخول إلى Apple Music
Failed to load Apple Music favorites	تعذّر تحميل مفضلة Apple Music
Failed to check KUGOU HiFi sign-in status	تعذّر التحقق من حالة تسجيل الدخول إلى KUGOU HiFi
Failed to load KUGOU HiFi favorites	تعذّر تحميل مفضلة KUGOU HiFi
Apple Music playback failed	فشل التشغيل في Apple Music
KUGOU HiFi playback failed	فشل التشغيل في KUGOU HiFi
Remove from playlist	إزالة من قائمة التشغيل
Confirm removal	تأكيد الإزالة
Are you sure you want to remove this song from the playlist?	هل تريد بالتأكيد إزالة هذه الأغنية من قائمة التشغيل؟
Remove	إزالة
Removed from playlist	تمت الإزالة من قائمة التشغيل
Failed to remove the song. Please check the device connection	تعذّرت إزالة الأغنية. يُرجى التحقق من اتصال الجهاز
An error occurred while removing the song	حدث خطأ أثناء إزالة الأغنية
Close	إغلاق
Local Network Permission Required	يلزم إذن الشبكة المحلية
This app needs local network access to discover and connect to devices.\n\nIf permission was denied, open Settings > Privacy & Security > Local Network and enable access for this app.\n\nThe app will scan for devices again when you return.	يحتاج هذا التطبيق إلى الوصول إلى الشبكة المحلية لاكتشاف الأجهزة والاتصال بها.\n\nإذا رُفض الإذن، فافتح الإعدادات > الخصوصية والأمان > الشبكة المحلية وفعّل الوصول لهذا التطبيق.\n\nسيبحث التطبيق عن الأجهزة مرة أخرى عند عودتك.
Not Now	ليس الآن
Go to Settings	الانتقال إلى الإعدادات
Waiting for local network permission...	في انتظار إذن الشبكة المحلية...
Permission granted. Scanning for devices again...	تم منح الإذن. جارٍ البحث عن الأجهزة مرة أخرى...
Input Source	مصدر الإدخال
Output Port	منفذ الإخراج
Select Input Source	اختيار مصدر الإدخال
Select Output Port	اختيار منفذ الإخراج
No input sources are available	لا توجد مصادر إدخال متاحة
Failed to switch input source	تعذّر تبديل مصدر الإدخال
Failed to switch output port	تعذّر تبديل منفذ الإخراج
Not connected	غير متصل
Important Firmware Update Available	يتوفر تحديث مهم للبرنامج الثابت
New Firmware Available	يتوفر برنامج ثابت جديد
Device firmware update is unavailable	تحديث البرنامج الثابت للجهاز غير متاح
The device firmware is up to date	البرنامج الثابت للجهاز محدَّث
Failed to check device firmware	تعذّر التحقق من البرنامج الثابت للجهاز
The device did not return a valid firmware check result	لم يُرجع الجهاز نتيجة صالحة للتحقق من البرنامج الثابت
The firmware update has started and the device will restart shortly	بدأ تحديث البرنامج الثابت وستتم إعادة تشغيل الجهاز قريبًا
Failed to start the device firmware update	تعذّر بدء تحديث البرنامج الثابت للجهاز
The device will restart during the update. Keep it powered on and connected to the network.	ستتم إعادة تشغيل الجهاز أثناء التحديث. أبقه قيد التشغيل ومتصلاً بالشبكة.
Today's submission limit has been reached. Please try again tomorrow	تم بلوغ حد الإرسال لهذا اليوم. يُرجى المحاولة مرة أخرى غدًا
Diagnostic log storage for this device is full. Please wait for older logs to expire and try again	مساحة تخزين سجلات التشخيص لهذا الجهاز ممتلئة. يُرجى الانتظار حتى تنتهي صلاحية السجلات القديمة ثم المحاولة مرة أخرى
The platform's diagnostic log storage is temporarily full. Please try again later	مساحة تخزين سجلات التشخيص في المنصة ممتلئة مؤقتًا. يُرجى المحاولة مرة أخرى لاحقًا
Too many submissions from this network. Please try again later	عمليات إرسال كثيرة جدًا من هذه الشبكة. يُرجى المحاولة مرة أخرى لاحقًا
This device's identity could not be verified. Please reconnect the device and try again	تعذّر التحقق من هوية هذا الجهاز. يُرجى إعادة توصيل الجهاز والمحاولة مرة أخرى
The server returned an invalid feedback result	أعاد الخادم نتيجة ملاحظات غير صالحة
Please connect a Velmora device that supports feedback first	يُرجى أولًا توصيل جهاز Velmora يدعم إرسال الملاحظات
Network request failed	فشل طلب الشبكة
Follow failed, please check the device connection	فشلت المتابعة، يُرجى التحقق من اتصال الجهاز
Failed to get the album list	تعذّر جلب قائمة الألبومات
Failed to get the artist list	تعذّر جلب قائمة الفنانين
Unknown source	مصدر غير معروف
Network set up	تم إعداد الشبكة
The device address is empty	عنوان الجهاز فارغ
The linked volume change did not take effect	لم يسرِ تغيير مستوى الصوت المرتبط
WebSocket not connected, cannot send the settings command	WebSocket غير متصل، تعذّر إرسال أمر الإعدادات
Unknown	غير معروف
Unable to get the audio output information, please try again later	تعذّر الحصول على معلومات مخرج الصوت، يُرجى المحاولة لاحقًا
The current DSD output mode does not support volume control on this device, please adjust the volume on the downstream device	وضع إخراج DSD الحالي لا يدعم التحكم في مستوى الصوت على هذا الجهاز، يُرجى ضبط مستوى الصوت على الجهاز التالي
The current audio format does not support volume control on this device, please adjust the volume on the downstream device	تنسيق الصوت الحالي لا يدعم التحكم في مستوى الصوت على هذا الجهاز، يُرجى ضبط مستوى الصوت على الجهاز التالي
Fixed digital volume is on, please adjust the volume on the downstream device	مستوى الصوت الرقمي الثابت مفعّل، يُرجى ضبط مستوى الصوت على الجهاز التالي
Unable to get the audio pass-through state, please try again later	تعذّر الحصول على حالة التمرير المباشر للصوت، يُرجى المحاولة لاحقًا
The audio output is in pass-through mode, the volume cannot be adjusted	مخرج الصوت في وضع التمرير المباشر، لا يمكن ضبط مستوى الصوت
The device did not confirm the input switch	لم يؤكد الجهاز تبديل الإدخال
The device did not confirm the output switch	لم يؤكد الجهاز تبديل الإخراج
The device did not confirm the output gain setting	لم يؤكد الجهاز ضبط كسب الإخراج
This genre has no songs	لا توجد أغانٍ في هذا النوع
Failed to send the play-all command	تعذّر إرسال أمر تشغيل الكل
Add failed, please check device connection	فشلت الإضافة، يرجى التحقق من اتصال الجهاز
Added to favorites	تمت الإضافة إلى المفضلة
Removed from favorites	تمت الإزالة من المفضلة
Actions for songs of this source are not supported yet	إجراءات أغاني هذا المصدر غير مدعومة بعد
Failed to get the library overview	تعذّر الحصول على نظرة عامة على المكتبة
The device returned no removal result	لم يُرجع الجهاز نتيجة الإزالة
The removal request failed	فشل طلب الإزالة
Operation failed, please check device connection	فشلت العملية، يرجى التحقق من اتصال الجهاز
The device's recently played protocol version does not match	إصدار بروتوكول التشغيل الأخير على الجهاز غير متوافق
Check for Updates	التحقق من التحديثات
Checking	جارٍ التحقق
Save failed	فشل الحفظ
Saved	تم الحفظ
Wi-Fi	Wi-Fi
Excellent	ممتاز
Good	جيد
Fair	متوسط
Weak	ضعيف
On	مفعّل
Off	غير مفعّل
Connecting	جارٍ الاتصال
Discoverable	قابل للاكتشاف
The DAC's network address is missing. Please set up its network again and retry	عنوان الشبكة الخاص بجهاز DAC مفقود. يُرجى إعداد الشبكة مرة أخرى ثم إعادة المحاولة
Device not connected. Please connect the device on the home page first	الجهاز غير متصل. يرجى توصيل الجهاز من الصفحة الرئيسية أولاً
Connection timed out. The device does not support remote control or the network is unstable	انتهت مهلة الاتصال. الجهاز لا يدعم التحكم عن بُعد أو أن الشبكة غير مستقرة
Screen mirroring could not recover. Please exit and open screen mirroring again	تعذّر استعادة انعكاس الشاشة. يرجى الخروج ثم فتح انعكاس الشاشة مرة أخرى
WebRTC start failed: the device did not respond or timed out	فشل بدء WebRTC: لم يستجب الجهاز في الوقت المحدد
WebRTC start failed: the start request could not be sent	فشل بدء WebRTC: تعذّر إرسال طلب البدء
WebRTC start failed: no offer from the device	فشل بدء WebRTC: لم يتم استلام عرض من الجهاز
The device rejected the answer	رفض الجهاز الرد
Failed to send the answer	تعذّر إرسال الرد
The screen mirroring service has been shut down	تم إيقاف خدمة انعكاس الشاشة
The screen mirroring service was shut down or the session changed while WebRTC was starting	توقفت خدمة انعكاس الشاشة أو تغيّرت الجلسة أثناء بدء WebRTC
The screen mirroring service was shut down or the session changed while the connection was being set up	توقفت خدمة انعكاس الشاشة أو تغيّرت الجلسة أثناء إنشاء الاتصال
The WebRTC session changed; the earlier offer was dropped	تغيّرت جلسة WebRTC، وتم تجاهل العرض السابق
The connection is not set up or the session has no ID	الاتصال غير مُنشأ أو لا تحمل الجلسة معرّفًا
WebRTC returned an empty answer	أعاد WebRTC ردًا فارغًا
Could not set up the WebRTC connection	تعذّر إنشاء اتصال WebRTC
View the current audio path	عرض مسار الصوت الحالي
Spotify search results can't be played on the device yet	لا يمكن تشغيل نتائج بحث Spotify على الجهاز بعد
Can't play: this song is not in the local search results	تعذّر التشغيل: هذه الأغنية ليست ضمن نتائج البحث المحلية
Couldn't add the local song to the play queue	تعذّرت إضافة الأغنية المحلية إلى قائمة التشغيل
Couldn't replace the local play queue	تعذّر استبدال قائمة التشغيل المحلية
The local play queue was updated, but the song didn't start	تم تحديث قائمة التشغيل المحلية، لكن الأغنية لم تبدأ
Couldn't play the local song	تعذّر تشغيل الأغنية المحلية
Local song search failed, please try again	فشل البحث عن الأغاني المحلية، يُرجى المحاولة مرة أخرى
Can't play: the KUGOU HiFi song ID is missing	تعذّر التشغيل: معرّف أغنية KUGOU HiFi مفقود
Can't play: this song is not in the KUGOU HiFi search results	تعذّر التشغيل: هذه الأغنية ليست ضمن نتائج بحث KUGOU HiFi
Can't play: this song is not in the NetEase Cloud Music search results	تعذّر التشغيل: هذه الأغنية ليست ضمن نتائج بحث NetEase Cloud Music
NetEase Cloud Music	NetEase Cloud Music
Mirroring quality: checking	جودة الانعكاس: جارٍ الفحص
Mirroring quality: smooth	جودة الانعكاس: سلسة
Mirroring quality: fair	جودة الانعكاس: متوسطة
Mirroring quality: poor	جودة الانعكاس: ضعيفة
Picture stalled	الصورة متوقفة
Landscape layout not ready. Please open screen mirroring again	تخطيط الوضع الأفقي غير جاهز. يُرجى فتح انعكاس الشاشة مرة أخرى
There are no songs in this playlist	لا توجد أغانٍ في قائمة التشغيل هذه
Play Duration	مدة التشغيل
Audio Quality	جودة الصوت
File Size	حجم الملف
File Path	مسار الملف
Stopping	جارٍ الإيقاف
Playing all songs in the folder	جارٍ تشغيل كل أغاني المجلد
Kugou anonymous access is not configured	لم يُضبط الوصول المجهول إلى Kugou
The Kugou service address is invalid: only HTTPS is supported	عنوان خدمة Kugou غير صالح: يُدعم HTTPS فقط
The Kugou credentials from the player could not be read	تعذّرت قراءة بيانات اعتماد Kugou من المشغّل
Failed to load the recommendations	تعذّر تحميل التوصيات
Failed to load the categories	تعذّر تحميل الفئات
Failed to load the category's songs	تعذّر تحميل أغاني الفئة
Failed to load the category's albums	تعذّر تحميل ألبومات الفئة
Failed to load the curated album filters	تعذّر تحميل عوامل تصفية الألبومات المختارة
Failed to load the curated albums	تعذّر تحميل الألبومات المختارة
Failed to load the Mine page	تعذّر تحميل صفحتي
Failed to load the playlist's songs	تعذّر تحميل أغاني قائمة التشغيل
Failed to load the artist	تعذّر تحميل الفنان
Failed to load the popular songs	تعذّر تحميل الأغاني الرائجة
Failed to load the artist's albums	تعذّر تحميل ألبومات الفنان
Song search failed	فشل البحث عن الأغاني
Artist search failed	فشل البحث عن الفنانين
Album search failed	فشل البحث عن الألبومات
Playlist search failed	فشل البحث عن قوائم التشغيل
Kugou search failed	فشل البحث في Kugou
Failed to load search suggestions	تعذّر تحميل اقتراحات البحث
Loading recently played timed out	انتهت مهلة تحميل ما تم تشغيله مؤخرًا
The add command was sent, please wait	تم إرسال أمر الإضافة، يرجى الانتظار
Kugou settings are incomplete. Please set pid/pkey first	إعدادات Kugou غير مكتملة. يرجى ضبط pid/pkey أولًا
Kugou membership settings are incomplete. Please set pid/pkey first	إعدادات عضوية Kugou غير مكتملة. يرجى ضبط pid/pkey أولًا
Failed to get the checkout address	تعذّر الحصول على عنوان صفحة الدفع
The checkout address is empty	عنوان صفحة الدفع فارغ
The checkout request failed. Please check the network	فشل طلب صفحة الدفع. يرجى التحقق من الشبكة
Connect a player before signing in to Kugou	يرجى توصيل مشغّل قبل تسجيل الدخول إلى Kugou
The player could not sign out	تعذّر على المشغّل تسجيل الخروج
Failed to pass the sign-in to the player	تعذّر نقل تسجيل الدخول إلى المشغّل
Apple Music is starting playback, please wait	يبدأ Apple Music التشغيل، يُرجى الانتظار
Can't play: the Apple Music song ID is missing	تعذّر التشغيل: معرّف أغنية Apple Music مفقود
Can't play: this song is not in the Apple Music search results	تعذّر التشغيل: هذه الأغنية ليست ضمن نتائج بحث Apple Music
Apple Music request failed: the base address must use https	فشل طلب Apple Music: يجب أن يستخدم العنوان الأساسي https
Recommended Song	أغنية موصى بها
Recommended Album	ألبوم موصى به
Recommended Artist	فنان موصى به
KUGOU HiFi Picks	مختارات KUGOU HiFi
Failed to load recommendations	تعذّر تحميل التوصيات
Official	رسمي
Top Picks	مختارات مميزة
Chinese	صيني
Rock	روك
Folk	فولك
Electronic	إلكتروني
Light Music	موسيقى خفيفة
Added to Now Playing	تمت الإضافة إلى قيد التشغيل
Song info missing, unable to proceed	معلومات الأغنية ناقصة، تعذّر المتابعة
Music-User-Token is missing. Please sign in on the device first	رمز Music-User-Token مفقود. يرجى تسجيل الدخول على الجهاز أولاً
Category	الفئة
Hottest	الأكثر رواجًا
Newest	الأحدث
Album info missing, unable to favorite	معلومات الألبوم مفقودة، يتعذر الإضافة إلى المفضلة
Connecting...	جارٍ الاتصال...
Pop	بوب
Classical	كلاسيكي
Jazz	جاز
Hip-Hop	هيب هوب
Country	كانتري
Blues	بلوز
Chinese Classics	كلاسيكيات صينية
Official Picks	اختيارات رسمية
# patterns
Invalid IP address ({arg1}). Please restart the router or reconnect Wi-Fi	عنوان IP غير صالح ({arg1}). يُرجى إعادة تشغيل الموجّه أو إعادة الاتصال بشبكة Wi-Fi
Network check failed: {arg1}	فشل فحص الشبكة: {arg1}
IP connectivity check failed: {arg1}	فشل فحص اتصال IP: {arg1}
Port and protocol check failed: {arg1}	فشل فحص المنفذ والبروتوكول: {arg1}
Connecting to {arg1}...	الاتصال بـ {arg1}...
Device Info - {arg1}	معلومات الجهاز - {arg1}
Return to the device list and reconnect to {arg1}	عد إلى قائمة الأجهزة وأعد الاتصال بـ {arg1}
...and {arg1} more attributes	...و{arg1} من السمات الأخرى
Now playing: {arg1}	يتم التشغيل الآن: {arg1}
{arg1} app is not installed. Please install it	تطبيق {arg1} غير مثبت. يُرجى تثبيته
Failed to request required screen mirroring permissions: {arg1}	تعذّر طلب الأذونات المطلوبة للنسخ المطابق للشاشة: {arg1}
Error loading streaming library: {arg1}	خطأ في تحميل مكتبة البث: {arg1}
Starting {arg1}...	جارٍ تشغيل {arg1}...
{arg1} launch timed out. Please check device status	انتهت مهلة تشغيل {arg1}. يُرجى التحقق من حالة الجهاز
Failed to launch {arg1}: {arg2}	فشل تشغيل {arg1}: {arg2}
{arg1} launched successfully	تم تشغيل {arg1} بنجاح
{arg1} launch failed. Please try again	فشل تشغيل {arg1}. يُرجى المحاولة مرة أخرى
Failed to start remote control: {arg1}	تعذّر بدء التحكم عن بُعد: {arg1}
{arg1} is not installed. Please install it and reopen	{arg1} غير مثبت. يُرجى تثبيته ثم إعادة فتحه
{arg1} page is not connected yet	صفحة {arg1} غير متصلة بعد
{arg1} is not connected yet	{arg1} غير متصل بعد
Valid until {arg1}	صالح حتى {arg1}
{arg1}  {arg2} songs	{arg1} {arg2} أغنية
{arg1} songs	{arg1} أغنية
{arg1} artists	{arg1} فنان
{arg1} albums	{arg1} ألبوم
Default quality set: {arg1}	تم تعيين الجودة الافتراضية: {arg1}
Play Queue ({arg1} songs)	قائمة انتظار التشغيل ({arg1} أغنية)
Favorite Artists ({arg1})	الفنانون المفضلون ({arg1})
Favorite Artists {arg1}	الفنانون المفضلون {arg1}
Favorite Albums {arg1}	الألبومات المفضلة {arg1}
Created Playlists {arg1}	قوائم التشغيل المنشأة {arg1}
Saved Playlists {arg1}	قوائم التشغيل المحفوظة {arg1}
{arg1} Hot Songs	الأغاني الرائجة لـ {arg1}
{arg1} Featured Albums	الألبومات المميزة لـ {arg1}
{arg1} Songs	أغاني {arg1}
{arg1} Albums	ألبومات {arg1}
No results found for "{arg1}"	لم يتم العثور على نتائج لـ "{arg1}"
No content found for "{arg1}"	لم يتم العثور على محتوى لـ "{arg1}"
No library content found for "{arg1}"	لم يتم العثور على محتوى في المكتبة لـ "{arg1}"
Artist · {arg1}	الفنان · {arg1}
Album · {arg1}	الألبوم · {arg1}
Playlist · {arg1}	قائمة التشغيل · {arg1}
Song · {arg1}	أغنية · {arg1}
Music Video · {arg1}	فيديو موسيقي · {arg1}
Station · {arg1}	محطة · {arg1}
Content · {arg1}	محتوى · {arg1}
Failed to favorite: {arg1}	تعذّرت الإضافة إلى المفضلة: {arg1}
Added to playlist: {arg1}	تمت الإضافة إلى قائمة التشغيل: {arg1}
Failed to add to playlist: {arg1}	تعذّرت الإضافة إلى قائمة التشغيل: {arg1}
Play failed: {arg1}	فشل التشغيل: {arg1}
Operation failed: {arg1}	فشلت العملية: {arg1}
Load failed: {arg1}	فشل التحميل: {arg1}
Search failed: {arg1}	فشل البحث: {arg1}
Failed to load music genres: {arg1}	تعذّر تحميل الأنواع الموسيقية: {arg1}
Failed to load rankings: {arg1}	تعذّر تحميل التصنيفات: {arg1}
Failed to load featured topics: {arg1}	تعذّر تحميل الموضوعات المميزة: {arg1}
Failed to load hot artists: {arg1}	تعذّر تحميل الفنانين الرائجين: {arg1}
Failed to load hot songs: {arg1}	تعذّر تحميل الأغاني الرائجة: {arg1}
Failed to load new releases: {arg1}	تعذّر تحميل الإصدارات الجديدة: {arg1}
Failed to load categories: {arg1}	تعذّر تحميل الفئات: {arg1}
Failed to load my playlists: {arg1}	تعذّر تحميل قوائم التشغيل الخاصة بي: {arg1}
Failed to load more: {arg1}	تعذّر تحميل المزيد: {arg1}
Failed to load content: {arg1}	تعذّر تحميل المحتوى: {arg1}
Failed to load artist details: {arg1}	تعذّر تحميل تفاصيل الفنان: {arg1}
Failed to load album tracks: {arg1}	تعذّر تحميل مقاطع الألبوم: {arg1}
Failed to load playlist tracks: {arg1}	تعذّر تحميل مقاطع قائمة التشغيل: {arg1}
Apple Music HTTP error: {arg1}	خطأ HTTP في Apple Music: {arg1}
Apple Music connection error: {arg1}	خطأ في الاتصال بـ Apple Music: {arg1}
Apple Music request failed: {arg1}	فشل طلب Apple Music: {arg1}
Configuration error: {arg1}	خطأ في التهيئة: {arg1}
Network error: {arg1}	خطأ في الشبكة: {arg1}
Device discovery failed: {arg1}	فشل اكتشاف الأجهزة: {arg1}
{arg1} (unavailable)	{arg1} (غير متاح)
{arg1} is not installed	{arg1} غير مثبت
Too many requests. Please try again in {arg1} seconds	طلبات كثيرة جدًا. يُرجى المحاولة مرة أخرى بعد {arg1} ثانية
Network request failed: {arg1}	فشل طلب الشبكة: {arg1}
Failed to read the data: {arg1}	تعذّرت قراءة البيانات: {arg1}
The volume change for {arg1} did not take effect	لم يسرِ تغيير مستوى الصوت لـ {arg1}
WebSocket operation failed: {arg1}	فشلت عملية WebSocket: {arg1}
Initialization failed: {arg1}	فشلت التهيئة: {arg1}
TimeoutException: Device firmware check timed out (timeout: {arg1})	TimeoutException: انتهت مهلة التحقق من البرنامج الثابت للجهاز (المهلة: {arg1})
WebRTC initialization failed: {arg1}	فشلت تهيئة WebRTC: {arg1}
WebRTC connection failed to start: {arg1}	تعذّر بدء اتصال WebRTC: {arg1}
Jitter {arg1} ms	التذبذب {arg1} مللي ثانية
Dropped frames +{arg1}	إطارات مفقودة +{arg1}
Stutters +{arg1}	تقطّعات +{arg1}
Playing playlist: {arg1}	جارٍ تشغيل قائمة التشغيل: {arg1}
Invalid Apple Music request path: {arg1}	مسار طلب Apple Music غير صالح: {arg1}
Failed to load recommendations: {arg1}	تعذّر تحميل التوصيات: {arg1}
Failed to load the categories: {arg1}	تعذّر تحميل الفئات: {arg1}
Failed to load the curated albums: {arg1}	تعذّر تحميل الألبومات المختارة: {arg1}
Failed to load the Mine page: {arg1}	تعذّر تحميل صفحتي: {arg1}
Failed to unfavorite: {arg1}	تعذّرت إزالة المفضلة: {arg1}
Connected to {arg1}	متصل بـ {arg1}
Reconnecting... ({arg1}/{arg2})	جارٍ إعادة الاتصال... ({arg1}/{arg2})
)~~";
}
